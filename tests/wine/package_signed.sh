# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# The release package as a publisher signs it (scripts/package --sign), with a throwaway authority
# and code-signing certificate made here (tests/signing.bash). tavrin.dll, diagnostic/tavrin.dll
# and tavhost.exe carry an Authenticode signature that osslsigncode verifies against that
# authority and not against another, and a byte changed after signing fails it. SHA256SUMS names
# the signed files, which still pass the review's checks. The key as PEM files and as a PKCS#12
# file gives the same bytes, and so does a second run; the unsigned default carries no signature.
# The PKCS#12 password is on no command line and in no output. --timestamp adds a timestamp that
# verifies (from a timestamp server of the test's own, on the loopback address). Under Wine the
# package's tavhost.exe loads the signed tavrin.dll and its examples give their results.
# Windows versions: default only (prints)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"
. "$TAV_ROOT/tests/signing.bash"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$TAV_MINGW_BUILD/CMakeCache.txt")
name=tavrin-$version-win32
images=(tavrin.dll diagnostic/tavrin.dll tavhost.exe)
password='a pass phrase; with $pecial characters'
make_test_signers keys "$password" || fail "cannot make the test's signers"

# osslsigncode through a wrapper that records its arguments, to look for the password in them.
mkdir -p bin
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/osslsigncode.args"\nexec %s "$@"\n' "$PWD" "$(command -v osslsigncode)" \
  >bin/osslsigncode && chmod +x bin/osslsigncode || fail "cannot write the wrapper"
package() {  # package OUT [OPTIONS...]
  local out=$1; shift
  PATH=$PWD/bin:$PATH bash "$TAV_ROOT/scripts/package" --build "$TAV_MINGW_BUILD" \
    --diagnostic "$TAV_MINGW_TRACE_BUILD/tavrin.dll" --out "$out" "$@" >>package.log 2>&1 \
    || { cat package.log; fail "scripts/package $* failed"; }
}
package unsigned
package pem --sign keys/publisher.key keys/publisher.pem
package again --sign keys/publisher.key keys/publisher.pem
TAV_SIGN_PASSWORD=$password package pkcs12 --sign keys/publisher.p12
cmp -s "pem/$name.zip" "again/$name.zip" || fail "the package signed twice differs"
cmp -s "pem/$name.zip" "pkcs12/$name.zip" || fail "the key as PEM files and as PKCS#12 sign differently"
cmp -s "pem/$name.zip" "unsigned/$name.zip" && fail "the signed package is the unsigned one"
grep -q -- '-readpass' osslsigncode.args || fail "osslsigncode was not given the password through -readpass"
grep -rqF -- "$password" osslsigncode.args package.log pem pkcs12 && fail "the password shows in a command line or an output"

unpack() {  # unpack ZIP DIR
  "$TAV_PYTHON" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2"
}
unpack "unsigned/$name.zip" unsigned/unpacked && unpack "pem/$name.zip" signed || fail "cannot unpack"
top=signed/$name
(cd "$top" && sha256sum --quiet -c SHA256SUMS) || fail "a file differs from its SHA256SUMS line"
for f in "${images[@]}"; do
  osslsigncode verify -CAfile keys/ca.pem -in "$top/$f" >"verify.${f//\//_}.txt" 2>&1 \
    || { cat "verify.${f//\//_}.txt"; fail "$f does not verify against the test's authority"; }
  osslsigncode verify -CAfile keys/other-ca.pem -in "$top/$f" >other.txt 2>&1 \
    && { cat other.txt; fail "$f verifies against an authority that did not issue its certificate"; }
  osslsigncode verify -CAfile keys/ca.pem -in "unsigned/unpacked/$name/$f" >unsigned.txt 2>&1 \
    && fail "the unsigned package's $f has a signature"
done
echo "== osslsigncode verify -CAfile ca.pem -in tavrin.dll"
grep -E 'Message digest|Signing time|Subject|Issuer|verification|Succeeded' verify.tavrin.dll.txt
"$TAV_PYTHON" "$TAV_ROOT/tests/pe_images.py" --imports "$TAV_ROOT/tests/pe_imports.txt" --root "$top" \
  "${images[@]/#/$top/}" >review.txt || { cat review.txt; fail "the signed images fail the review's checks"; }
grep -qE '^Authenticode signature +yes +yes +yes' review.txt || { cat review.txt; fail "the review sees no signatures"; }

# One byte of the code changed after signing: the signature no longer covers the file.
cp "$top/tavrin.dll" changed.dll
"$TAV_PYTHON" - changed.dll <<'PY' || fail "cannot change changed.dll"
import sys
import pefile
pe = pefile.PE(sys.argv[1])
text = next(s for s in pe.sections if s.Name.startswith(b".text"))
offset = text.PointerToRawData + text.SizeOfRawData // 2
pe.close()
with open(sys.argv[1], "r+b") as f:
    f.seek(offset)
    byte = f.read(1)
    f.seek(offset)
    f.write(bytes([byte[0] ^ 0x01]))
PY
osslsigncode verify -CAfile keys/ca.pem -in changed.dll >changed.txt 2>&1 \
  && { cat changed.txt; fail "tavrin.dll with a byte changed still verifies"; }
echo "a byte changed after signing: $(grep -m 1 -iE 'mismatch|failed' changed.txt)"

# A timestamp from a server of the test's own, on the loopback address only.
"$TAV_PYTHON" "$TAV_ROOT/tests/wine/lib/timestamp_server.py" keys tsa.port 3 60 2>tsa.err &
tsa=$!
trap 'kill "$tsa" 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s tsa.port ] && break; sleep 0.1; done
[ -s tsa.port ] || fail "the timestamp server did not start: $(cat tsa.err)"
NO_PROXY=127.0.0.1 no_proxy=127.0.0.1 package stamped --sign keys/publisher.key keys/publisher.pem \
  --timestamp "http://127.0.0.1:$(cat tsa.port)/"
wait "$tsa"
unpack "stamped/$name.zip" stamped/unpacked || fail "cannot unpack the timestamped package"
osslsigncode verify -CAfile keys/ca.pem -TSA-CAfile keys/ca.pem -in "stamped/unpacked/$name/tavrin.dll" >stamped.txt 2>&1 \
  || { cat stamped.txt tsa.err; fail "the timestamped tavrin.dll does not verify"; }
grep -q 'Timestamp Server Signature verification: ok' stamped.txt || { cat stamped.txt; fail "no timestamp verified"; }
echo "with --timestamp: $(grep -m 1 -iE 'timestamp time|timestamped' stamped.txt | sed 's/^[[:space:]]*//')"

# Under Wine: the package's own tavhost.exe with the signed library.
tavhost_run hello.out hello.err env WINEDEBUG=+loaddll wine "$top/tavhost.exe" --check-handles "$top/docs/examples/hello.tav" \
  || { cat hello.out hello.err; fail "hello.tav failed with the signed library"; }
[ "$(cat hello.out)" = 6789 ] || fail "hello.tav printed: $(cat hello.out.raw)"
grep -qi "Loaded L\".*\\\\\\\\signed\\\\\\\\$name\\\\\\\\tavrin.dll\"" hello.err \
  || { grep -i tavrin hello.err; fail "tavhost.exe did not load the signed tavrin.dll"; }
no_pdf_yet
tavhost_run window.out window.err wine "$top/tavhost.exe" --check-handles "$top/docs/examples/print_window.tav" \
  || { cat window.out window.err; fail "print_window.tav failed with the signed library"; }
expect_print_window_example
echo "the signed package verifies, and its examples run with the signed tavrin.dll"

# shellcheck shell=bash
# Throwaway signers for the tests of the signed package, made with openssl in a folder of the
# test's own: an authority, a publisher's code-signing key and certificate from it (PEM, and a
# PKCS#12 file with the password given), a timestamp server's key and certificate from it, and
# an unrelated authority that verifies none of them. Sourced by tests/reproducible_build.sh and
# tests/wine/package_signed.sh.

# make_test_signers DIR PASSWORD: DIR/ca.pem, DIR/publisher.{key,pem,p12}, DIR/tsa.{key,pem},
# DIR/other-ca.pem; the output of openssl in DIR/openssl.log.
make_test_signers() {
  local dir=$1 password=$2 log=$1/openssl.log
  mkdir -p "$dir" || return 1
  : >"$log"
  signer__authority "$dir" ca "tavrin test authority" &&
    signer__authority "$dir" other-ca "another test authority" &&
    signer__issue "$dir" publisher "tavrin test publisher" codeSigning &&
    signer__issue "$dir" tsa "tavrin test timestamps" timeStamping ||
    { cat "$log"; return 1; }
  # The password reaches openssl through a pipe, as it reaches osslsigncode in scripts/package.
  openssl pkcs12 -export -inkey "$dir/publisher.key" -in "$dir/publisher.pem" \
    -out "$dir/publisher.p12" -passout fd:3 3< <(printf '%s' "$password") >>"$log" 2>&1 || { cat "$log"; return 1; }
}

signer__authority() {  # signer__authority DIR NAME SUBJECT
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=$3" -keyout "$1/$2.key" -out "$1/$2.pem" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    >>"$1/openssl.log" 2>&1
}

signer__issue() {  # signer__issue DIR NAME SUBJECT EXTENDED-USAGE: a key and a certificate from ca
  openssl req -newkey rsa:2048 -nodes -subj "/CN=$3" -keyout "$1/$2.key" -out "$1/$2.csr" >>"$1/openssl.log" 2>&1 &&
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,%s\n' "$4" \
      >"$1/$2.ext" &&
    openssl x509 -req -in "$1/$2.csr" -CA "$1/ca.pem" -CAkey "$1/ca.key" -CAcreateserial -days 30 \
      -extfile "$1/$2.ext" -out "$1/$2.pem" >>"$1/openssl.log" 2>&1
}

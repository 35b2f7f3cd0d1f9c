#!/usr/bin/python3
"""What a Windows security review reads in the headers of each shipped image, and whether it
passes: a table of what every file has, then one line per finding. Exits 1 when any image

  - lacks DYNAMIC_BASE with relocations (ASLR), NX_COMPAT (DEP) or NO_SEH (a 32-bit image
    needs NO_SEH or a SafeSEH table; these register no handler: their errors unwind with
    DWARF tables), or its code writes the head of the SEH chain (fs:[0]);
  - has a section that is both writable and executable;
  - imports from a DLL outside kernel32, user32, gdi32, comdlg32, winspool and msvcrt, or a
    function the list of allowed imports does not name (each one on it is in Windows XP's DLL
    of that name: a new import fails here until someone checks it and adds it);
  - carries a time stamp (the file header's, or its export, resource or debug directory's);
  - is a DLL with the console's subsystem;
  - has no check of the stack protector's guard in its code.

    pe_images.py --imports LIST [--root DIR] FILE...
                                               check the files; the table names them relative
                                               to DIR
    pe_images.py --imports LIST --faults FILE  put each fault above into a copy of FILE in turn
                                               and exit 1 unless the check finds every one

The stack protector is found the way GCC writes it for i386: before a function returns, it
subtracts the guard, a word in a writable data section, from the copy in its frame and jumps
to the failure handler unless the difference is zero (sub r32,[guard]; jne). The guard is the
word most functions do that with; the table counts them.
"""
import argparse
import collections
import os
import shutil
import struct
import sys
import tempfile

import pefile

ALLOWED_DLLS = ("kernel32.dll", "user32.dll", "gdi32.dll", "comdlg32.dll", "winspool.drv", "msvcrt.dll")

SCN_EXECUTE = 0x20000000
SCN_WRITE = 0x80000000
DLL_DYNAMIC_BASE = 0x0040
DLL_NX_COMPAT = 0x0100
DLL_NO_SEH = 0x0400
DLL_GUARD_CF = 0x4000
FILE_RELOCS_STRIPPED = 0x0001
FILE_DLL = 0x2000
MACHINE_I386 = 0x014C
SUBSYSTEMS = {2: "GUI", 3: "console"}


def read_allowed(path):
    allowed = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 2:
                sys.exit(f"{path}:{number}: expected 'DLL FUNCTION', got {line!r}")
            allowed.add((parts[0].lower(), parts[1]))
    return allowed


def executable_sections(pe):
    return [s for s in pe.sections if s.Characteristics & SCN_EXECUTE]


def section_of(pe, rva):
    for s in pe.sections:
        if s.VirtualAddress <= rva < s.VirtualAddress + max(s.Misc_VirtualSize, s.SizeOfRawData):
            return s
    return None


def seh_registrations(pe):
    """Instructions that store into fs:[0], the head of the thread's SEH chain: how a handler
    is registered on i386 (mov fs:[0],r32 / pop fs:[0] / mov fs:[0],imm32)."""
    zero = b"\x00\x00\x00\x00"
    patterns = [b"\x64\xa3" + zero, b"\x64\x8f\x05" + zero, b"\x64\xc7\x05" + zero]
    patterns += [b"\x64\x89" + bytes([0x05 | reg << 3]) + zero for reg in range(8)]
    found = 0
    for s in executable_sections(pe):
        code = s.get_data()
        for p in patterns:
            start = code.find(p)
            while start >= 0:
                found += 1
                start = code.find(p, start + 1)
    return found


def guard_checks(pe):
    """The number of functions that check the stack protector's guard before they return."""
    base = pe.OPTIONAL_HEADER.ImageBase
    counts = collections.Counter()
    for block in getattr(pe, "DIRECTORY_ENTRY_BASERELOC", []):
        for entry in block.entries:
            if entry.type != pefile.RELOCATION_TYPE["IMAGE_REL_BASED_HIGHLOW"]:
                continue
            s = section_of(pe, entry.rva)
            if s is None or not s.Characteristics & SCN_EXECUTE:
                continue
            around = pe.get_data(entry.rva - 2, 8)
            # sub r32, [disp32]: 2B /r with mod 00, r/m 101; then jne rel8 or rel32.
            if len(around) < 8 or around[0] != 0x2B or around[1] & 0xC7 != 0x05:
                continue
            if around[6] != 0x75 and around[6:8] != b"\x0f\x85":
                continue
            target = struct.unpack_from("<I", around, 2)[0] - base
            t = section_of(pe, target)
            if t is not None and t.Characteristics & SCN_WRITE and not t.Characteristics & SCN_EXECUTE:
                counts[target] += 1
    return counts.most_common(1)[0][1] if counts else 0


def imports_of(pe):
    """(dll, function) for every import, the delayed ones too; by ordinal as '#N'."""
    found = []
    for attr in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
        for entry in getattr(pe, attr, []):
            dll = entry.dll.decode("ascii", "replace").lower()
            for imp in entry.imports:
                found.append((dll, imp.name.decode("ascii", "replace") if imp.name else f"#{imp.ordinal}"))
    return found


def time_stamps(pe):
    stamps = {"file header": pe.FILE_HEADER.TimeDateStamp}
    if hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        stamps["exports"] = pe.DIRECTORY_ENTRY_EXPORT.struct.TimeDateStamp
    if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        stamps["resources"] = pe.DIRECTORY_ENTRY_RESOURCE.struct.TimeDateStamp
    for entry in getattr(pe, "DIRECTORY_ENTRY_DEBUG", []):
        stamps["debug"] = entry.struct.TimeDateStamp
    return stamps


def examine(path, allowed):
    """The table's column for one file, and what fails in it."""
    pe = pefile.PE(path)
    opt = pe.OPTIONAL_HEADER
    flags = opt.DllCharacteristics
    is_dll = bool(pe.FILE_HEADER.Characteristics & FILE_DLL)
    reloc_dir = opt.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    relocations = reloc_dir.Size > 0 and not pe.FILE_HEADER.Characteristics & FILE_RELOCS_STRIPPED
    config_dir = opt.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]]
    security_dir = opt.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
    safe_seh = False
    if hasattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG"):
        safe_seh = getattr(pe.DIRECTORY_ENTRY_LOAD_CONFIG.struct, "SEHandlerCount", 0) > 0
    wx = [s.Name.rstrip(b"\0").decode("ascii", "replace") for s in pe.sections
          if s.Characteristics & SCN_WRITE and s.Characteristics & SCN_EXECUTE]
    imports = imports_of(pe)
    foreign_dlls = sorted({dll for dll, _ in imports if dll not in ALLOWED_DLLS})
    unlisted = sorted(f"{dll}!{name}" for dll, name in set(imports)
                      if dll in ALLOWED_DLLS and (dll, name) not in allowed)
    stamps = {k: v for k, v in time_stamps(pe).items() if v != 0}
    seh = seh_registrations(pe)
    checks = guard_checks(pe)
    subsystem = SUBSYSTEMS.get(opt.Subsystem, str(opt.Subsystem))

    yes = lambda b: "yes" if b else "no"
    column = {
        "machine": "i386" if pe.FILE_HEADER.Machine == MACHINE_I386 else hex(pe.FILE_HEADER.Machine),
        "kind": "DLL" if is_dll else "program",
        "subsystem": subsystem,
        "DYNAMIC_BASE (ASLR)": yes(flags & DLL_DYNAMIC_BASE),
        "relocations": yes(relocations),
        "NX_COMPAT (DEP)": yes(flags & DLL_NX_COMPAT),
        "NO_SEH": yes(flags & DLL_NO_SEH),
        "SafeSEH table": yes(safe_seh),
        "SEH registrations in code": str(seh),
        "writable+executable sections": ",".join(wx) or "none",
        "DLLs imported": str(len({dll for dll, _ in imports})),
        "DLLs outside the list": ",".join(foreign_dlls) or "none",
        "functions imported": str(len(set(imports))),
        "functions not on the list": str(len(unlisted)),
        "time stamps": ",".join(f"{k}={v:#x}" for k, v in stamps.items()) or "0",
        "stack guard checks": str(checks),
        "load configuration": yes(config_dir.Size > 0),
        "Control Flow Guard": yes(flags & DLL_GUARD_CF),
        "Authenticode signature": yes(security_dir.Size > 0),
    }
    faults = []
    if not flags & DLL_DYNAMIC_BASE:
        faults.append("no DYNAMIC_BASE")
    if not relocations:
        faults.append("no relocations (ASLR cannot move it)")
    if not flags & DLL_NX_COMPAT:
        faults.append("no NX_COMPAT")
    if not flags & DLL_NO_SEH:
        faults.append("no NO_SEH" + ("" if safe_seh else " and no SafeSEH table"))
    if seh:
        faults.append(f"{seh} SEH registrations (stores into fs:[0]) in its code")
    if wx:
        faults.append("writable and executable sections: " + ", ".join(wx))
    if foreign_dlls:
        faults.append("imports from DLLs outside the list: " + ", ".join(foreign_dlls))
    if unlisted:
        faults.append("imports not on the list of allowed imports: " + ", ".join(unlisted))
    if stamps:
        faults.append("time stamps: " + ", ".join(f"{k} {v:#x}" for k, v in stamps.items()))
    if is_dll and subsystem != "GUI":
        faults.append(f"a DLL with the {subsystem} subsystem")
    if checks == 0:
        faults.append("no check of the stack protector's guard")
    pe.close()
    return column, faults


def print_table(columns):
    names = list(columns)
    rows = list(next(iter(columns.values())))
    width = max(len(r) for r in rows)
    widths = [max(len(n), *(len(columns[n][r]) for r in rows)) for n in names]
    print(" " * width + "  " + "  ".join(n.ljust(w) for n, w in zip(names, widths)))
    for r in rows:
        print(r.ljust(width) + "  " + "  ".join(columns[n][r].ljust(w) for n, w in zip(names, widths)))


def check(paths, allowed, root=None):
    columns, findings = {}, []
    for path in paths:
        name = os.path.relpath(path, root) if root else path
        columns[name], faults = examine(path, allowed)
        findings += [f"FAIL {name}: {fault}" for fault in faults]
    print_table(columns)
    print()
    for line in findings:
        print(line)
    print(f"{len(paths)} images: " + ("some fail the review" if findings else "every one passes the review"))
    return not findings


# The faults --faults puts in, one at a time: (name, the finding it must cause, how).
def _clear_flag(flag):
    def fault(pe):
        pe.OPTIONAL_HEADER.DllCharacteristics &= ~flag
    return fault


def _strip_relocations(pe):
    pe.FILE_HEADER.Characteristics |= FILE_RELOCS_STRIPPED


def _write_exec_section(pe):
    for s in pe.sections:
        if s.Characteristics & SCN_EXECUTE:
            s.Characteristics |= SCN_WRITE
            return


def _time_stamp(pe):
    pe.FILE_HEADER.TimeDateStamp = 0x5F5E1000


def _console(pe):
    pe.OPTIONAL_HEADER.Subsystem = 3


def _rename_dll(pe):
    # The first DLL's name, its first letter changed: the same length, another DLL.
    entry = pe.DIRECTORY_ENTRY_IMPORT[0]
    pe.set_bytes_at_rva(entry.struct.Name, b"X")


def _rename_function(pe):
    # A function's name, its last letter changed: a function nobody checked.
    for entry in pe.DIRECTORY_ENTRY_IMPORT:
        for imp in entry.imports:
            if imp.name:
                last = imp.name_offset + len(imp.name) - 1
                pe.set_bytes_at_offset(last, b"Q" if imp.name[-1:] != b"Q" else b"R")
                return


def _no_guard_checks(pe):
    # Every "sub r32,[guard]" of the checks becomes "cmp r32,[guard]": the code no longer
    # subtracts the guard, as without the stack protector.
    for s in executable_sections(pe):
        data = bytearray(s.get_data())
        i = data.find(b"\x2b")
        while i >= 0:
            if i + 7 < len(data) and data[i + 1] & 0xC7 == 0x05 and (data[i + 6] == 0x75 or data[i + 6:i + 8] == b"\x0f\x85"):
                data[i] = 0x3B
            i = data.find(b"\x2b", i + 1)
        pe.set_bytes_at_offset(s.PointerToRawData, bytes(data[:s.SizeOfRawData]))


def _register_seh(pe):
    # mov fs:[0], esp at the entry point: how a handler is put at the head of the chain.
    pe.set_bytes_at_rva(pe.OPTIONAL_HEADER.AddressOfEntryPoint, b"\x64\x89\x25\x00\x00\x00\x00")


FAULTS = [
    ("DYNAMIC_BASE dropped", "no DYNAMIC_BASE", _clear_flag(DLL_DYNAMIC_BASE)),
    ("the relocations stripped", "no relocations", _strip_relocations),
    ("NX_COMPAT dropped", "no NX_COMPAT", _clear_flag(DLL_NX_COMPAT)),
    ("NO_SEH dropped", "no NO_SEH", _clear_flag(DLL_NO_SEH)),
    ("an SEH handler registered", "SEH registrations", _register_seh),
    ("the code section made writable", "writable and executable sections", _write_exec_section),
    ("a DLL outside the list", "imports from DLLs outside the list", _rename_dll),
    ("a function not on the list", "imports not on the list", _rename_function),
    ("a link time", "time stamps", _time_stamp),
    ("the console subsystem", "the console subsystem", _console),
    ("the guard checks gone", "no check of the stack protector's guard", _no_guard_checks),
]


def faults_test(path, allowed):
    column, faults = examine(path, allowed)
    if faults:
        print(f"FAIL {path} fails the review as it is: " + "; ".join(faults))
        return False
    ok = True
    with tempfile.TemporaryDirectory() as work:
        for name, finding, put_in in FAULTS:
            if name == "the console subsystem" and column["kind"] != "DLL":
                continue
            copy = os.path.join(work, os.path.basename(path))
            pe = pefile.PE(path)
            put_in(pe)
            pe.write(copy)
            pe.close()
            _, found = examine(copy, allowed)
            hit = [f for f in found if finding in f]
            print(("found   " if hit else "MISSED  ") + f"{name}: " + ("; ".join(hit) if hit else "no finding"))
            ok &= bool(hit)
    print(("PASS" if ok else "FAIL") + f" every fault put into {os.path.basename(path)} is found")
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--imports", required=True, help="the list of allowed imports, 'DLL FUNCTION' a line")
    parser.add_argument("--root", help="name the files relative to this folder in the table")
    parser.add_argument("--faults", action="store_true", help="put each fault into a copy of the one FILE")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    allowed = read_allowed(args.imports)
    if args.faults:
        if len(args.files) != 1:
            parser.error("--faults takes one FILE")
        return 0 if faults_test(args.files[0], allowed) else 1
    return 0 if check(args.files, allowed, args.root) else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into fuzz/corpus/<target>/.

The seeds are small, valid inputs that reach each target's interesting paths; the fuzzer mutates
from there. Run again after changing a target's input layout: python3 fuzz/make_seeds.py
"""
import pathlib
import shutil
import struct
import subprocess
import tempfile

FUZZ = pathlib.Path(__file__).resolve().parent
ROOT = FUZZ.parent
CORPUS = FUZZ / "corpus"


def write(target, name, data):
    directory = CORPUS / target
    directory.mkdir(parents=True, exist_ok=True)
    (directory / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def utf16(text):
    return text.encode("utf-16-le", "surrogatepass")


def command_lines():
    lines = {
        "program_only": r'"C:\Program Files\Telmaro\norbe.exe"',
        "switch": r'\opt\telmaro\norbe --TestMe',
        "quotes_and_backslashes": r'prog "a b" c\"d e\\"f g\\\"h "i""j" \\\\',
        "blanks_and_tabs": 'prog\t  first \t"second\tpart"  ""  last ',
        "unterminated_quote": 'prog "never closed \\',
        "cyrillic": 'Telmaro.exe "Удаление файла" —',
        "program_with_quote_inside": 'C:\\a"b c"d\\e.exe x',
    }
    for name, line in lines.items():
        write("command_line_fuzzer", name, line)
    # NUL separates the arguments of the join check.
    write("command_line_fuzzer", "argument_list",
          b'prog\x00arg one\x00\x00tab\there\x00ends with \\\x00quote " in\x00\\\\"')
    write("command_line_fuzzer", "stray_bytes", b'prog \xff\xfe "\xc3\x28"')


def names():
    seeds = {
        "install_path": b"/opt/telmaro/update/Telmaro.exe",
        "forbidden_bytes": b'dir/a\\b:c*d?e"f<g>h|i\x01\x1f',
        "cyrillic": "/home/пользователь/Обновление".encode(),
        "stray_bytes": b"/tmp/\xff\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80end",
        "escape_lookalikes": "/x/\uf03a\uf000\uf0ff\uf05c".encode(),
        "supplementary": "/x/😀𝄞".encode(),
    }
    for name, data in seeds.items():
        write("names_fuzzer", name, data)
    # Units a Linux name never gives: a lone high and low surrogate, an escape of ':'.
    write("names_fuzzer", "utf16_units", utf16("\\opt\\a:b") + b"\x00\xd8\x80\xdc\x3a\xf0")


def code_pages():
    # Options byte (code page, -1 length, default char, used-default flag), default char,
    # shortfall, then the text (read as bytes one way, as UTF-16 units the other).
    texts = {
        "ascii": b"Telmaro.exe\r\n",
        "cyrillic_utf8": "Удаление 'файл.txt'".encode(),
        "cyrillic_1251": "Перемещение файла".encode("cp1251"),
        "cyrillic_utf16": utf16("Ошибка удаления 5"),
        "emoji_utf16": utf16("a😀b") + b"\x00\xd8z\x00",
        "invalid_utf8": b"\xe0\xa0\xf0\x90\x80\xed\xa0\x80\xc0\xaf\xff\x98",
        "embedded_nul": b"ab\x00cd",
    }
    for index, (name, text) in enumerate(texts.items()):
        for page in range(3):
            options = page | (index % 2) << 2 | (page == 1) << 3 | (page == 1) << 4
            write("code_page_fuzzer", f"{name}_{page}", bytes([options, ord("#"), index]) + text)


def wide_strings():
    # Each piece below is read by the target in this order; see wide_string_fuzzer.cpp.
    def position(value):  # near the text in one byte, else any int
        if -8 <= value < 120:
            return bytes([value + 8])
        return b"\x80" + struct.pack("<i", value)

    def units(text):  # a count, then the units
        return bytes([len(text)]) + utf16(text)

    def search(unit_index, start, needle, needle_start):
        # The unit is one of the text's (by index); the needle is any text.
        return (b"\x00" + bytes([unit_index << 1 | 1]) + position(start)
                + b"\x00" + units(needle) + position(needle_start))

    def parts(first, count):
        return b"\x01" + position(first) + position(count)

    def append(text):
        return b"\x02\x03" + units(text)

    def double():
        return b"\x02\x04"

    def conversion(flags, width=None, precision=None):
        shape = len(flags)
        for i, flag in enumerate(flags):
            shape |= (flag == "0") << (2 + i)
        extra = b""
        if width is not None:
            shape |= 0x20
            extra += bytes([width])
        if precision is not None:
            shape |= 0x80
            extra += bytes([precision])
        return bytes([shape]) + extra

    def format_number(type_index, flags, width, precision, value, before="", after=""):
        return (b"\x03" + units(before) + bytes([type_index])
                + conversion(flags, width, precision) + struct.pack("<i", value) + units(after))

    def format_text(text, width, precision, before="", after=""):
        return (b"\x03" + units(before) + b"\x06" + conversion("-", width)
                + b"\x01" + bytes([precision]) + units(text) + units(after))

    def format_character(character, width):
        return b"\x03" + units("") + b"\x05" + conversion("", width) + utf16(character) + units("")

    text = units("update\\Telmaro.exe")
    seeds = {
        "searches": text + search(3, 0, "Telmaro", 2) + search(6, 7, "", 19),
        "parts": text + parts(7, 3) + parts(-2**31, 2**31 - 1) + parts(20, -1),
        "far_search": text + search(0, 2**31 - 1, "ab", 2**31 - 1) + search(0, 0, "ab", 2**31 - 2),
        "changes": text + append("log") + double() + search(1, -5, "loglog", 0) + parts(3, 40),
        "formats": (text + format_number(0, "-0", 5, 2, -42, "#", "%")
                    + format_number(4, "0", 8, None, 0xBEEF) + format_number(0, "", None, 2, 7)
                    + format_text("файлы", 12, 3, "'", "'") + format_character("Ж", 3)),
    }
    for name, data in seeds.items():
        write("wide_string_fuzzer", name, data)


def resources():
    windres = shutil.which("i686-w64-mingw32-windres") or shutil.which("windres")
    with tempfile.TemporaryDirectory() as work:
        for name, script in (("seeds", FUZZ / "seeds" / "resources.rc"),
                             ("program", ROOT / "res" / "norbe.rc")):
            out = pathlib.Path(work) / f"{name}.res"
            subprocess.run([windres, "-O", "res", "-I", str(ROOT / "res"), str(script), str(out)],
                           check=True)
            write("resources_fuzzer", f"{name}.res", out.read_bytes())
    # The image parsers also read raw bytes: an icon's bitmap and a bare menu template.
    icon = (ROOT / "res" / "tray.ico").read_bytes()
    size, offset = struct.unpack_from("<II", icon, 6 + 8)
    write("resources_fuzzer", "icon_bitmap", icon[offset:offset + size])
    popup, end = 0x10, 0x80
    menu = struct.pack("<HH", 0, 0)  # version, no extra header
    menu += struct.pack("<H", popup | end) + utf16("Tray\0")
    menu += struct.pack("<HH", 0, 1) + utf16("Open\0")
    menu += struct.pack("<HH", end, 2) + utf16("Exit\0")
    write("resources_fuzzer", "menu_template", menu)


if __name__ == "__main__":
    for directory in CORPUS.glob("*"):
        shutil.rmtree(directory)
    command_lines()
    names()
    code_pages()
    wide_strings()
    resources()

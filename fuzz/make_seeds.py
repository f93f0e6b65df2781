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
    write("names_fuzzer", "utf16_units", utf16("\\opt\\a:b") + b"\x00\xd8" + b"\x80\xdc" + b"\x3a\xf0")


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
    def position(value):
        return struct.pack("<B", value + 8) if -8 <= value < 120 else b"\x80" + struct.pack("<i", value)

    text = "update\\Telmaro.exe"
    start = bytes([len(text)]) + utf16(text)
    # Operations: 0 searches, 1 parts, 2 changes, 3 a format.
    searches = b"\x00" + b"\x03" + position(0) + b"\x01" + b"\x00" + bytes([7]) + position(2)
    parts = b"\x01" + position(7) + position(3)
    extremes = b"\x01" + position(-2**31) + position(2**31 - 1)
    far_search = b"\x00\x00" + b"\\\x00" + position(2**31 - 1) + b"\x00\x02" + utf16("ab") + position(2**31 - 2)
    changes = b"\x02\x03" + bytes([3]) + utf16("log") + b"\x02\x04"
    number = b"\x03" + bytes([1]) + utf16("#") + b"\x00" + bytes([0x80 | 0x20 | 0x04 | 1, 5, 2]) + struct.pack("<i", -42) + b"\x00"
    two_digits = b"\x03" + b"\x00" + b"\x00" + bytes([0x80, 2]) + struct.pack("<i", 7) + b"\x00"
    text_arg = b"\x03" + b"\x00" + b"\x06" + bytes([0x21, 12, 1, 3]) + bytes([5]) + utf16("файлы") + b"\x00"
    character = b"\x03" + b"\x00" + b"\x05" + bytes([0x21, 3]) + utf16("Ж") + b"\x00"
    seeds = {
        "searches": start + searches,
        "parts": start + parts + extremes,
        "far_search": start + far_search,
        "changes": start + changes + searches,
        "formats": start + number + two_digits + text_arg + character,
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
    menu = struct.pack("<HH", 0, 0) + struct.pack("<H", 0x10) + utf16("Tray\0")
    menu += struct.pack("<HH", 0, 1) + utf16("Open\0") + struct.pack("<HH", 0x80, 2) + utf16("Exit\0")
    menu = menu[:4] + struct.pack("<H", 0x90) + menu[6:]
    write("resources_fuzzer", "menu_template", menu)


if __name__ == "__main__":
    for directory in CORPUS.glob("*"):
        shutil.rmtree(directory)
    command_lines()
    names()
    code_pages()
    wide_strings()
    resources()

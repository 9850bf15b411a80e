"""The shipped file itself, read from its PE headers."""

import re
import subprocess
import unittest

from harness import wine


# DLLs that every Windows 10 installation has; the exe must not need a runtime shipped beside it. XAudio2 is
# missing on purpose: the game loads it at run time and must start without it.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll", "d2d1.dll", "windowscodecs.dll",
    "shell32.dll", "shlwapi.dll", "comctl32.dll", "advapi32.dll", "msvcrt.dll", "ucrtbase.dll", "uxtheme.dll",
    "comdlg32.dll", "winmm.dll", "version.dll", "shcore.dll", "dwmapi.dll", "imm32.dll",
}
SYSTEM_DLL_PATTERNS = (re.compile(r"api-ms-win-(crt|core)-[a-z0-9-]+-l\d-\d-\d\.dll"),)


class BinaryTest(unittest.TestCase):
    """The shipped file itself: what Windows needs to load it, read from its PE headers."""

    @classmethod
    def setUpClass(cls):
        cls.headers = subprocess.run(
            [wine.CONFIG.objdump, "-p", "-f", str(wine.CONFIG.exe)], capture_output=True, text=True, check=True, timeout=60
        ).stdout

    def test_is_a_64_bit_windows_gui_program(self):
        self.assertRegex(self.headers, r"file format pei-x86-64")
        self.assertRegex(self.headers, r"Magic\s+020b")
        self.assertRegex(self.headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_imports_only_system_dlls(self):
        dlls = re.findall(r"DLL Name:\s*(\S+)", self.headers)
        self.assertIn("user32.dll", [d.lower() for d in dlls], "no import table found")
        foreign = [
            d for d in dlls
            if d.lower() not in SYSTEM_DLLS and not any(p.fullmatch(d.lower()) for p in SYSTEM_DLL_PATTERNS)
        ]
        self.assertEqual(foreign, [], "imports of DLLs that a plain Windows installation lacks")

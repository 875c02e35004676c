"""The include check finds circles, includes of the main window and members defined in another
module's .cpp, and passes a folder without them."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'tools'))
import check_includes  # noqa: E402


class CheckIncludesTest(unittest.TestCase):
    def faults(self, files):
        with tempfile.TemporaryDirectory() as folder:
            for name, text in files.items():
                with open(os.path.join(folder, name), 'w', encoding='utf-8') as f:
                    f.write(text)
            return check_includes.check(folder, 'app/')

    def test_clean_folder_passes(self):
        self.assertEqual(self.faults({
            'main.cpp': '#include "app/main_window.h"\n',
            'main_window.h': '#include "app/view.h"\nclass MainWindow {\n};\n',
            'main_window.cpp': '#include "app/main_window.h"\nvoid MainWindow::Show() {}\n',
            'view.h': 'class View {\n};\n',
            'view.cpp': '#include "app/view.h"\nint View::Size() const { return 0; }\n',
        }), [])

    def test_faults_are_found(self):
        cases = {
            'circle through a .cpp': ({
                'a.h': '#include "app/b.h"\n',
                'b.h': '',
                'b.cpp': '#include "app/a.h"\n',
            }, ['include circle: a <-> b']),
            'view reaching up': ({
                'main_window.h': '',
                'view.cpp': '#include "app/main_window.h"\n',
            }, ['view.cpp includes app/main_window.h: only main.cpp may use the main window']),
            'foreign members': ({
                'main_window.h': 'class MainWindow : public Base {\n};\n',
                'verify.cpp': 'bool MainWindow::VerifyEvent(int e) {\n  return e;\n}\n',
            }, ['verify.cpp defines members of MainWindow, declared in main_window.h']),
        }
        for label, (files, expected) in cases.items():
            with self.subTest(label):
                self.assertEqual(self.faults(files), expected)


if __name__ == '__main__':
    unittest.main()

#!/usr/bin/env python3
"""The check that classes holding references cannot be copied, on small
trees of its own."""

import contextlib
import io
import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tool_module  # noqa: E402



def load_check():
    return tool_module.load("check_borrowing_classes")


COPY_DELETED = """
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
"""


class BorrowingClassesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def header(self, path, text):
        full = os.path.join(self.dir.name, "app", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))

    def run_check(self, pending=None):
        check = load_check()
        check.PENDING.clear()
        check.PENDING.update(pending or {})
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check.main(["check", self.dir.name])
        return code, out.getvalue()

    def holder(self, members, extra=""):
        return f"""
        class Holder {{
         public:
          explicit Holder(Clock& clock);
          {extra}
          int value() const {{ return 1; }}
         private:
          {members}
        }};
        """

    def test_reference_members_need_deleted_copying(self):
        cases = [
            ("a reference", "Clock& clock_;", "", 1),
            ("a const reference", "const Clock& clock_;", "", 1),
            ("a reference to a template", "std::vector<Row>& rows_;", "", 1),
            ("copying deleted", "Clock& clock_;", COPY_DELETED, 0),
            ("only the constructor deleted", "Clock& clock_;", "Holder(const Holder&) = delete;", 1),
            ("values and owned pointers", "int n_ = 0;\n  std::unique_ptr<Clock> owned_;", "", 0),
            ("a reference parameter is no member", "int n_;\n  void set(Clock& clock);", "", 0),
        ]
        for name, members, extra, code in cases:
            with self.subTest(name):
                self.header("pages/holder.h", self.holder(members, extra))
                got, out = self.run_check()
                self.assertEqual(got, code, out)
                if code:
                    self.assertIn("app/pages/holder.h:2: Holder holds clock_", out.replace("rows_", "clock_"))

    def test_qobjects_structs_and_comments_are_not_checked(self):
        self.header("pages/widget.h", """
        class Widget : public QWidget {
         private:
          Clock& clock_;
        };
        class Model {
          Q_OBJECT
          Clock& clock_;
        };
        struct Ports {
          Clock& clock;
        };
        // class Commented { Clock& clock_; };
        """)
        code, out = self.run_check()
        self.assertEqual(code, 0, out)

    def test_the_pending_list_excuses_and_must_shrink(self):
        self.header("sync/holder.h", self.holder("Clock& clock_;"))
        code, out = self.run_check({"app/sync/holder.h:Holder": "reworked"})
        self.assertEqual(code, 0, out)
        self.header("sync/holder.h", self.holder("Clock& clock_;", COPY_DELETED))
        code, out = self.run_check({"app/sync/holder.h:Holder": "reworked"})
        self.assertEqual(code, 1, out)
        self.assertIn("Holder deletes its copy now: remove it from the pending list", out)
        code, out = self.run_check({"app/sync/gone.h:Gone": "reworked"})
        self.assertEqual(code, 1, out)
        self.assertIn("app/sync/gone.h:Gone: pending, but no such class holds a reference any more", out)


if __name__ == "__main__":
    unittest.main()

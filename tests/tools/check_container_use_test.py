#!/usr/bin/env python3
"""The check that only the composition root reaches the service container,
on small trees of its own."""

import contextlib
import io
import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tool_module  # noqa: E402


CONTAINER_HEADER = """
class ServiceLocator {
 public:
  template <typename T>
  bool isRegistered() const;
};
"""


class ContainerUseTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.source("platform/service_locator.h", CONTAINER_HEADER)

    def source(self, path, text):
        full = os.path.join(self.dir.name, "app", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))

    def run_check(self, pending=()):
        check = tool_module.load("check_container_use")
        check.PENDING.clear()
        check.PENDING.update(pending)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check.main(["check", self.dir.name])
        return code, out.getvalue()

    def test_files_outside_the_composition_root_never_name_the_container(self):
        cases = [
            ("an include of the container", '#include "platform/service_locator.h"\n', 1),
            ("an include of its handle", '#include "ui_services/service_locator_handle.h"\n', 1),
            ("a forward declaration", "class ServiceLocator;\n", 1),
            ("a constructor taking it", "Screen(ServiceLocator& services);\n", 1),
            ("a comment naming it", "// built once from the ServiceLocator\n", 0),
            ("typed services", '#include "platform/provider.h"\nScreen(Provider<Clock> clock);\n', 0),
            ("a longer name", "class ServiceLocatorless;\n", 0),
        ]
        for name, text, code in cases:
            with self.subTest(name):
                self.source("pages/ui/screen.h", text)
                got, out = self.run_check()
                self.assertEqual(got, code, out)
                if code:
                    self.assertIn("app/pages/ui/screen.h:1: reaches the service container", out)

    def test_the_composition_root_and_the_container_may_name_it(self):
        for path in ("startup/service_registry.cpp", "startup/ui/composition_root.h",
                     "startup/ui/screen_services.cpp", "ui_services/service_locator_handle.h",
                     "platform/service_locator.cpp"):
            with self.subTest(path):
                self.source(path, '#include "platform/service_locator.h"\nvoid fill(ServiceLocator& services);\n')
                code, out = self.run_check()
                self.assertEqual(code, 0, out)

    def test_asking_whether_a_service_is_registered_fails_even_in_the_composition_root(self):
        for path in ("startup/service_registry.cpp", "pages/ui/screen.cpp"):
            with self.subTest(path):
                self.source(path, """
                void wire(Locator& l) {
                  if (l.isRegistered<Guard>()) use(l);
                }
                """)
                code, out = self.run_check()
                self.assertEqual(code, 1, out)
                self.assertIn(f"app/{path}:3: asks the container whether a service is registered", out)
                os.remove(os.path.join(self.dir.name, "app", path))

    def test_the_pending_list_excuses_and_must_shrink(self):
        self.source("startup/ui/old_screen.cpp", "void build(ServiceLocator& services);\n")
        code, out = self.run_check({"app/startup/ui/old_screen.cpp"})
        self.assertEqual(code, 0, out)
        self.source("startup/ui/old_screen.cpp", "void build(Provider<Clock> clock);\n")
        code, out = self.run_check({"app/startup/ui/old_screen.cpp"})
        self.assertEqual(code, 1, out)
        self.assertIn("app/startup/ui/old_screen.cpp: pending, but no longer reaches the container", out)


if __name__ == "__main__":
    unittest.main()

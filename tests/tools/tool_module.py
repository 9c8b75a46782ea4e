"""Loads one of the project's tools (scripts without a .py ending) as a
module, so that a test can call it in-process and plant its tables."""

import importlib.machinery
import importlib.util
import os

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")


def path_of(name):
    return os.path.join(TOOLS, name)


def load(name):
    loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), path_of(name))
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module

"""The type stubs beside the package against what it is: every public name
in them, each function with the parameters, kinds and defaults it takes,
each class with its methods and properties."""
import ast
import importlib
import inspect
import os

import pytest
import zenfold

MODULES = ["zenfold", "zenfold._zenfold", "zenfold._set", "zenfold.mojimoji", "zenfold.jaconv"]
KINDS = {"posonlyargs": inspect.Parameter.POSITIONAL_ONLY, "args": inspect.Parameter.POSITIONAL_OR_KEYWORD,
         "kwonlyargs": inspect.Parameter.KEYWORD_ONLY}


def stub(name):
    folder = os.path.dirname(zenfold.__file__)
    path = os.path.join(folder, *name.split(".")[1:]) if name != "zenfold" else os.path.join(folder, "__init__")
    with open(path + ".pyi", encoding="utf-8") as f:
        return ast.parse(f.read())


def parameters(function):
    """(name, kind, default) of a stub's function, self left out; a '/'
    ends the positional-only ones, as in Python."""
    a = function.args
    defaults = [None] * (len(a.posonlyargs) + len(a.args) - len(a.defaults)) + a.defaults
    found = []
    for i, arg in enumerate(a.posonlyargs + a.args):
        kind = KINDS["posonlyargs" if i < len(a.posonlyargs) else "args"]
        found.append((arg.arg, kind, defaults[i]))
    found += [(arg.arg, KINDS["kwonlyargs"], d) for arg, d in zip(a.kwonlyargs, a.kw_defaults)]
    shown = [(n, k, inspect.Parameter.empty if d is None else ast.literal_eval(d)) for n, k, d in found]
    return [p for p in shown if p[0] != "self"]


def runtime_parameters(function):
    return [(p.name, p.kind, p.default) for p in inspect.signature(function).parameters.values() if p.name != "self"]


@pytest.mark.parametrize("name", MODULES)
def test_stubs_match(name):
    module = importlib.import_module(name)
    tree = stub(name)
    defined = {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            defined[node.name] = node
        elif isinstance(node, ast.ImportFrom):
            defined.update({(a.asname or a.name): None for a in node.names if a.asname == a.name})
        elif isinstance(node, ast.AnnAssign):
            defined[node.target.id] = None
    public = getattr(module, "__all__", [n for n, v in vars(module).items()
                                         if not n.startswith("_") and not inspect.ismodule(v)])
    assert set(public) <= set(defined), "not in the stub"
    for key, node in defined.items():
        if node is None or key.startswith("_"):
            continue
        runtime = getattr(module, key)
        if isinstance(node, ast.FunctionDef):
            if not any(isinstance(d, ast.Name) and d.id == "overload" for d in node.decorator_list):
                assert parameters(node) == runtime_parameters(runtime), key
            continue
        members = {m.name: m for m in node.body if isinstance(m, ast.FunctionDef)}
        assert set(members) <= set(dir(runtime)), key
        for method_name, method in members.items():
            if not method.decorator_list:  # a method, not a property
                target = runtime if method_name == "__init__" else getattr(runtime, method_name)
                assert parameters(method) == runtime_parameters(target), (key, method_name)
        assert {n for n in vars(runtime) if not n.startswith("_")} <= set(members), key


def test_marked_typed():
    assert os.path.isfile(os.path.join(os.path.dirname(zenfold.__file__), "py.typed"))

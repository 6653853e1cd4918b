"""The README's Python examples as it shows them: each line that ends in a
comment with a quoted result gives that result."""
import pathlib
import re

import pytest

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"
# An expression, then its result as the README writes it: `expr  # 'result'`.
RESULT_LINE = re.compile(r"^(?P<expression>\S.*?)\s+# (?P<result>'[^']*')(\s|$)")


def examples():
    """(the imports so far, expression, result) for each result line, the
    blocks read as one program."""
    blocks = re.findall(r"^```python\n(.*?)^```", README.read_text(encoding="utf-8"), re.S | re.M)
    imports = []
    for line in "".join(blocks).splitlines():
        if line.startswith(("import ", "from ")):
            imports.append(line)
        elif match := RESULT_LINE.match(line):
            yield "\n".join(imports), match["expression"], match["result"]


EXAMPLES = list(examples())


def test_the_readme_shows_the_helpers_and_the_drop_ins():
    shown = " ".join(expression for _, expression, _ in EXAMPLES)
    for call in ("zenfold.zen_to_han(", "zenfold.han_to_zen(", "mojimoji.zen_to_han(", "jaconv.z2h(",
                 "jaconv.h2z(", "zenfold.convert("):
        assert call in shown


@pytest.mark.parametrize("imports, expression, result", EXAMPLES, ids=[expression for _, expression, _ in EXAMPLES])
def test_an_example_gives_its_result(imports, expression, result):
    names = {}
    exec(imports, names)
    assert eval(expression, names) == eval(result)

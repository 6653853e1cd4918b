"""examples/dask_convert.py's --lines on a Dask cluster in this process,
where a task fails: every task is let finish and no part file is left,
neither in the output folder nor in the folder they are written in first.
(.ci/check-dask checks the example's output against zenfold-with.) Skipped
without Debian's python3-distributed."""
import importlib.util
import os
import sys

import pytest

distributed = pytest.importorskip("distributed")

EXAMPLE = os.path.join(os.path.dirname(__file__), os.pardir, os.pardir, "examples", "dask_convert.py")


@pytest.fixture
def example(monkeypatch):
    found = importlib.util.spec_from_file_location("dask_convert", EXAMPLE)
    module = importlib.util.module_from_spec(found)
    monkeypatch.setitem(sys.modules, "dask_convert", module)  # where the workers find its functions
    found.loader.exec_module(module)
    return module


@pytest.fixture(scope="module")
def client():
    with distributed.Client(processes=False, n_workers=2, threads_per_worker=1, dashboard_address=None) as c:
        yield c


def tree(folder, count):
    """count files of Shift_JIS text, each a task of its own with most_bytes 1."""
    folder.mkdir()
    for i in range(count):
        (folder / f"file{i}.txt").write_bytes("ＡＢＣ\r\nカタカナ\n".encode("cp932") * 40)
    return str(folder)


@pytest.mark.parametrize("failing", ["file0.txt", "file3.txt", "file5.txt"])
def test_a_failing_task_leaves_no_part_files(tmp_path, example, client, monkeypatch, failing):
    folder = tree(tmp_path / "tree", 6)
    read = example.read_file

    def read_failing(path, encoding):
        if os.path.basename(path) == failing:
            raise OSError(f"{path}: cannot be read")
        return read(path, encoding)

    monkeypatch.setattr(example, "read_file", read_failing)
    output = tmp_path / "lines"
    with pytest.raises(OSError, match=failing):
        example.convert_tree_as_lines(client, folder, str(output), "all", "auto", 1)
    assert os.listdir(output) == []


def test_the_part_files_alone_are_left(tmp_path, example, client):
    folder = tree(tmp_path / "tree", 3)
    output = tmp_path / "lines"
    assert example.convert_tree_as_lines(client, folder, str(output), "all", "auto", 1) == []
    assert sorted(os.listdir(output)) == ["part-0.txt", "part-1.txt", "part-2.txt"]
    assert (output / "part-1.txt").read_bytes() == "ABC\r\nｶﾀｶﾅ\n".encode() * 40

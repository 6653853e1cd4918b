"""The parts of zenfold-tables: the groups, building a table from them,
writing it into definition files, and checking a folder of them."""

"""Where the table sets and zenfold-tables' package zenfold_tables are,
relative to this folder unless absolute: here, as the checkout has them.
The build writes each copy of the package its own (python/CMakeLists.txt)."""
TABLES = "../../tables"
TOOLS = "../../tools"

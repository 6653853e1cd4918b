"""Where the table sets and zenfold-tables' package zenfold_tables are,
relative to this folder unless absolute. These are the checkout's; the
build writes each copy of the package its own (python/CMakeLists.txt)."""
TABLES = "../../tables"
TOOLS = "../../tools"

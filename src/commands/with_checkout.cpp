// Where a zenfold-with in a build tree finds the checkout's tables; an
// installed one is built without ZENFOLD_CHECKOUT_TABLES and has none.
#include "set_lookup.h"

const char* checkout_tables()
{
#ifdef ZENFOLD_CHECKOUT_TABLES
    return ZENFOLD_CHECKOUT_TABLES;
#else
    return nullptr;
#endif
}

/*
 * Hands out one shared Singleton, built at the first instance() call.
 */
#include "model/data/singleton.h"

namespace tessivane {

Singleton &Singleton::instance()
{
    static Singleton holder;
    return holder;
}

} // namespace tessivane

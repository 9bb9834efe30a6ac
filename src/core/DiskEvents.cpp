/*
 * Hands out the process's one DiskEvents object, made on first call.
 */
#include "core/DiskEvents.h"

DiskEvents& DiskEvents::shared()
{
    static DiskEvents instance;
    return instance;
}

/*
 * Gives a fixed text that does not depend on the objects held.
 */
#include "assets/DataObjectPool.h"

#include <iostream>

std::string DataObjectPool::toString() const {
    return "DataObjectPool {\n}\n";
}

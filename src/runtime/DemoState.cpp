/*
 * Defines the program-wide record, which starts with its members' default values.
 */
#include "runtime/DemoState.h"

DemoState DemoState::shared;

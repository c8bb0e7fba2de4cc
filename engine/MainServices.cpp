/*
 * Stores the single registered services pointer; passing null clears it.
 */
#include "MainServices.h"

namespace {
TMainServices* gServices = nullptr;
}

TMainServices* MainServices() { return gServices; }
void SetMainServices(TMainServices* services) { gServices = services; }

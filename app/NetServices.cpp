/*
 * Holds the single process-wide table of network hooks, created on first use.
 */
#include "NetServices.h"

TNetServices& NetServices() {
    static TNetServices services;
    return services;
}

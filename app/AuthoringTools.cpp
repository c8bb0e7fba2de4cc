/*
 * Holds one tool table, built on first use and shared by every caller.
 */
#include "AuthoringTools.h"

TAuthoringTools& AuthoringTools() {
    static TAuthoringTools tools;
    return tools;
}

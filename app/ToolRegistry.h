#pragma once
// The one place where the program's tools are made known to the main window. RegisterTools
// fills every tool registry (AuthoringTools, NetServices) by calling the authoring, network and
// imaging folders directly; those folders never include the program folder. An entry left empty
// keeps its commands disabled. Tests fill the registries themselves instead.

// Called once at start-up, before the main window is made.
void RegisterTools();

/*
 * Defines the interface's virtual destructor, its one member function with a body outside the
 * header.
 */
#include "dialogs/settings.h"

CSettings::~CSettings() = default;

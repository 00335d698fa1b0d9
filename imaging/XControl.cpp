/*
 * Gives XControl its out-of-line virtual destructor, which does nothing itself.
 */
#include "imaging/XControl.h"

XControl::~XControl() = default;

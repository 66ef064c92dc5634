// The test programs' precompiled headers: the program's, and the test framework.
#pragma once

#ifdef __cplusplus
#include "QtPch.h"

#include <gtest/gtest.h>
#endif

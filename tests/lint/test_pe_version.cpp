#include <gtest/gtest.h>
#include "lint/PeVersion.h"
TEST(PeVersion, Placeholder) { EXPECT_FALSE(ordovan::lint::ReadPeFileVersion("").has_value()); }

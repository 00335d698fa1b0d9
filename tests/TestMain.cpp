/*
 * Installs the platform's file and decoder factories, then runs every test.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    InstallPlatformFiles();
    return RUN_ALL_TESTS();
}

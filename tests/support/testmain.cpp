#include "skipreport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Headless tests: a QCoreApplication so that Qt's event loop and paths work.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return reportSkippedDatabase(RUN_ALL_TESTS());
}

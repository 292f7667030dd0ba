#include "skipreport.h"

#include <QApplication>

#include <gtest/gtest.h>

// GUI tests run offscreen (QT_QPA_PLATFORM=offscreen is set by ctest).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return reportSkippedDatabase(RUN_ALL_TESTS());
}

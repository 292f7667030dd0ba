/*
 * Loads Qt's own translations, then checks that a message box's Yes and No buttons and the label
 * for the file name in Qt's own file dialog appear in Japanese. The test stops at once if no
 * translation file was loaded.
 */
#include "platform/translations.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

// Qt's own dialogs speak the program's language once its translations are loaded.
TEST(QtTranslations, standardButtonsAndFileDialogsAreJapanese)
{
    const QStringList loaded = platform::installQtTranslations();
    ASSERT_FALSE(loaded.isEmpty()) << "Qt's Japanese translations are not installed";

    QMessageBox box(QMessageBox::Question, QStringLiteral("Lumara for HiRDB"),
                    QStringLiteral("実行しますか？"), QMessageBox::Yes | QMessageBox::No);
    // Accelerator ampersands are removed before comparing.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("はい(Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("いいえ(N)"));

    QFileDialog dialog;
    // The dialog Qt draws itself is forced, so its labels exist as QLabel children. Either form of
    // the file-name label is accepted.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("ファイル名(&N):")) ||
                labels.contains(QStringLiteral("ファイル名:")))
        << labels.join(u'|').toStdString();
}

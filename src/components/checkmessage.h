#pragma once

#include "components/lusub.h"

#include <QList>
#include <QString>

#include <functional>

// A message box with check boxes under its text (one per option); each box starts in its
// option's state and writes it back when the box closes. Returns the button pressed
// (TMsgResult). Without options this is ShowMsg.
int ShowCheckMessage(const QString &text, int flags, QList<TluInputOption> &options);

// Tests answer check messages here instead of a dialog; null restores the dialog.
using TluCheckMessageHandler =
    std::function<int(const QString &text, int flags, QList<TluInputOption> &options)>;
void SetCheckMessageHandler(TluCheckMessageHandler handler);

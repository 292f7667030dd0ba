#pragma once

#include "components/lusub.h"

#include <QStringList>

// Answers every message with OK (Yes for yes/no questions), or with the next of answers while
// any are queued, and remembers the texts; value questions are cancelled. Install with
// SetPrompter in a window test.
class RecordingPrompter : public TluPrompter
{
public:
    int Message(const QString &text, int flags) override
    {
        messages << text;
        if (!answers.isEmpty())
            return answers.takeFirst();
        return (flags & 0x0F) == mfYesNo ? mrYes : mrOk;
    }
    bool InputValue(const QString &, const QString &, QString &, bool,
                    QList<TluInputOption> &) override
    {
        return false;
    }
    QStringList messages;
    QList<int> answers;
};

// The same, but also says Yes where a question offers Cancel besides.
class YesPrompter : public RecordingPrompter
{
public:
    int Message(const QString &text, int flags) override
    {
        if (answers.isEmpty() && (flags & 0x0F) == mfYesNoCancel) {
            messages << text;
            return mrYes;
        }
        return RecordingPrompter::Message(text, flags);
    }
};

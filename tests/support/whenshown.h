#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the first visible top-level T for which ready holds, polling every 20 ms until one
// shows: a compile runs queries before its dialogs show, which may process events, so a
// single-shot timer would look too early. The poll ends with context.
template <typename T>
void whenShown(QObject *context, std::function<bool(T *)> ready, std::function<void(T *)> act)
{
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, ready, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *found = qobject_cast<T *>(w);
            if (found && found->isVisible() && ready(found)) {
                timer->stop();
                timer->deleteLater();
                act(found);
                return;
            }
        }
    });
    timer->start(20);
}

// The same for the first visible T.
template <typename T> void whenShown(QObject *context, std::function<void(T *)> act)
{
    whenShown<T>(context, [](T *) { return true; }, std::move(act));
}

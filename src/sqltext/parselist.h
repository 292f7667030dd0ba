#pragma once

#include "platform/luerror.h"

#include <QString>

#include <vector>

// Raised when a statement cannot be taken apart; the message is the caller's, possibly empty.
class ESQLParseError : public ELuError
{
public:
    explicit ESQLParseError(const QString &message)
        : ELuError(message)
    {}
};

// Raised by TluParseList for an index or capacity outside the list.
class EListError : public ELuError
{
public:
    explicit EListError(const QString &message)
        : ELuError(message)
    {}
};

// One pair found in a statement: select item and alias, table and correlation name,
// column and value, ORDER BY expression and direction word.
struct TluParseItem
{
    QString Name;
    QString Value;

    bool operator==(const TluParseItem &) const = default;
};

// A growable list of name pairs in insertion order. Every access is bounds-checked and raises
// EListError rather than touching memory outside the list.
class TluParseList
{
public:
    TluParseList() = default;

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }

    // Resizes the block; a capacity below Count or above the limit raises EListError.
    void SetCapacity(int capacity);

    QString GetName(int index) const;
    QString GetValue(int index) const;
    void SetName(int index, const QString &name);
    void SetValue(int index, const QString &value);
    const TluParseItem &Item(int index) const;

    // Appends a pair and returns its index.
    int Add(const QString &name, const QString &value);
    // Inserts a pair at index (0 to Count inclusive); later pairs move up by one.
    void Insert(int index, const QString &name, const QString &value);
    // Releases all pairs; a non-empty list also gives up its capacity.
    void Clear();

private:
    void Grow();
    void checkIndex(int index) const;

    std::vector<TluParseItem> m_items; // m_capacity slots
    int m_count = 0;
    int m_capacity = 0;
};

/*
 * Computes a line diff by trimming the common head and tail and filling a
 * longest-common-subsequence table over the middle that is left. It then walks that table forward
 * into Same, Removed and Added lines. SideBySide groups such a script into display rows, and
 * NormalizeTextLines prepares the texts before they are compared.
 */
#include "tools/linediff.h"

#include <vector>

QList<DiffLine> DiffTextLines(const QStringList &left, const QStringList &right)
{
    // The common head and tail need no table; definitions mostly differ in a few lines.
    qsizetype head = 0;
    while (head < left.size() && head < right.size() && left[head] == right[head])
        ++head;
    qsizetype tail = 0;
    // Bounded by what the head has not taken, so head and tail never overlap: left [a, a] against
    // right [a] gives head 1 and tail 0.
    while (tail < left.size() - head && tail < right.size() - head &&
           left[left.size() - 1 - tail] == right[right.size() - 1 - tail])
        ++tail;
    const qsizetype n = left.size() - head - tail;
    const qsizetype m = right.size() - head - tail;

    // lcs[i][j]: length of the common subsequence of the middle parts from i and j on.
    std::vector<int> lcs(size_t((n + 1) * (m + 1)), 0);
    auto at = [&](qsizetype i, qsizetype j) -> int & { return lcs[size_t(i * (m + 1) + j)]; };
    // Filled from the end backwards, since each cell reads the cells below, right and diagonal;
    // the extra zero row and column stand for the ends of the two middles.
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            at(i, j) = left[head + i] == right[head + j] ? at(i + 1, j + 1) + 1
                                                         : std::max(at(i + 1, j), at(i, j + 1));
        }
    }

    QList<DiffLine> out;
    out.reserve(left.size() + right.size());
    for (qsizetype k = 0; k < head; ++k)
        out.append({DiffOp::Same, left[k], int(k + 1), int(k + 1)});
    qsizetype i = 0, j = 0;
    while (i < n || j < m) {
        const int l = int(head + i + 1);
        const int r = int(head + j + 1);
        if (i < n && j < m && left[head + i] == right[head + j]) {
            out.append({DiffOp::Same, left[head + i], l, r});
            ++i;
            ++j;
        } else if (i < n && (j >= m || at(i + 1, j) >= at(i, j + 1))) {
            out.append({DiffOp::Removed, left[head + i], l, 0});
            ++i;
        } else {
            out.append({DiffOp::Added, right[head + j], 0, r});
            ++j;
        }
    }
    // Tail lines are numbered from the end of each text, so their left and right numbers differ
    // when the two middles differ in length.
    for (qsizetype k = 0; k < tail; ++k) {
        const qsizetype li = left.size() - tail + k;
        const qsizetype ri = right.size() - tail + k;
        out.append({DiffOp::Same, left[li], int(li + 1), int(ri + 1)});
    }
    return out;
}

QList<SideBySideRow> SideBySide(const QList<DiffLine> &diff)
{
    QList<SideBySideRow> rows;
    qsizetype k = 0;
    while (k < diff.size()) {
        if (diff[k].Op == DiffOp::Same) {
            rows.append(
                {SideKind::Same, diff[k].Text, diff[k].Text, diff[k].LeftNo, diff[k].RightNo});
            ++k;
            continue;
        }
        // Each pass takes a run of removals and the additions straight after it. Example: Removed
        // a, b then Added x gives Changed (a, x) and LeftOnly b. An Added run with nothing removed
        // before it gives only RightOnly rows.
        QList<const DiffLine *> removed, added;
        while (k < diff.size() && diff[k].Op == DiffOp::Removed)
            removed.append(&diff[k++]);
        while (k < diff.size() && diff[k].Op == DiffOp::Added)
            added.append(&diff[k++]);
        const qsizetype pairs = std::min(removed.size(), added.size());
        for (qsizetype p = 0; p < pairs; ++p)
            rows.append({SideKind::Changed, removed[p]->Text, added[p]->Text, removed[p]->LeftNo,
                         added[p]->RightNo});
        for (qsizetype p = pairs; p < removed.size(); ++p)
            rows.append({SideKind::LeftOnly, removed[p]->Text, QString(), removed[p]->LeftNo, 0});
        for (qsizetype p = pairs; p < added.size(); ++p)
            rows.append({SideKind::RightOnly, QString(), added[p]->Text, 0, added[p]->RightNo});
    }
    return rows;
}

QStringList NormalizeTextLines(const QStringList &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1].isSpace())
            --end;
        out.append(line.left(end));
    }
    // A text made only of blank lines becomes an empty list.
    while (!out.isEmpty() && out.constLast().isEmpty())
        out.removeLast();
    return out;
}

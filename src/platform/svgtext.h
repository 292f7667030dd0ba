#pragma once

#include <QString>

// Pieces of the SVG the diagrams write: their texts are compared whole in tests, so the same
// number is always written the same way.
namespace svg {

// A coordinate with at most two decimals, no trailing zeros, never "-0".
QString Number(double v);
// Text for an element or attribute value.
QString Escape(QString text);

} // namespace svg

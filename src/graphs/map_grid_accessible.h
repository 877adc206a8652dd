#pragma once
// The shaded grid of a fuel map as assistive technology reads it: a table of the map's values,
// a row per load and a column per speed, the rows and columns described by their captions.

class QAccessibleInterface;
class QObject;
class QString;

namespace fenrola {

// An accessibility factory: the table for a MapGridView, none for anything else.
QAccessibleInterface* MapGridAccessibleFactory(const QString& class_name, QObject* object);

}  // namespace fenrola

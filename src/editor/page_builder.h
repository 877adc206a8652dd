#pragma once
// Places named controls on a page at design positions; ranges and values come from the binding.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>

#include "model/fuel_maps.h"

namespace fenrola {

class UpDown;
class SpinButton;

class PageBuilder {
  public:
    explicit PageBuilder(QWidget* parent) : parent_(parent) {}
    // Builds into another parent from now on (a group box, say).
    PageBuilder In(QWidget* parent) const { return PageBuilder(parent); }

    QLabel* Label(const QString& name, QRect r, const QString& text);
    QGroupBox* Group(const QString& name, QRect r, const QString& title);
    QCheckBox* Check(const QString& name, QRect r, const QString& text);
    QPushButton* Button(const QString& name, QRect r, const QString& text);
    SpinButton* Spin(const QString& name, QRect r);
    // An edit box named after the up-down ("UpDownX" gives "EditX") with the up-down right of it;
    // r is the edit box, the up-down takes 16 px beyond it.
    UpDown* Number(const QString& up_down_name, QRect r);
    // A caption left of a number field; the caption is the field's buddy and names it.
    UpDown* LabelledNumber(const QString& label_name, const QString& caption, QRect label,
                           const QString& up_down_name, QRect edit);

    static QString EditNameOf(const QString& up_down_name);
    // What names a number field for a screen reader: the texts of these captions (labels or
    // group boxes, by object name, so that they speak the window's language), then, when point
    // is above 0, the point of a run ("point 2"). The fields of the curves and maps are named
    // from their descriptions instead.
    static void NameBy(UpDown* field, const QStringList& captions, int point = 0);

  private:
    QWidget* parent_;
};

// The contents of the eight pages.
void BuildIgnitionPage(QWidget* sheet);
// A fuel map's page: its speeds, cells, row captions, column spin buttons and - / + buttons.
void BuildMapPage(QWidget* sheet, FuelMap map);
void BuildGasPage(QWidget* sheet);
void BuildServoPage(QWidget* sheet);
void BuildMiscPage(QWidget* sheet);
void BuildTuningPage(QWidget* sheet);

}  // namespace fenrola

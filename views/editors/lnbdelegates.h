// The delegates of an LNB's parameter column and of a local oscillator's column: the name as a
// line edit (written when it closes), the choices as lists and the frequencies as spin boxes
// (written at once). Both are one delegate: the oscillator's takes its lists from its model and
// keeps the choices the model forbids listed, disabled.
#pragma once

#include "editors/customdelegate.h"

#include <QSet>
#include <QVector>

namespace Ostrel {
namespace Models {
class LnbCfgLoModel;
}
namespace Views {

class LnbCfgDelegate : public CustomDelegate
{
    Q_OBJECT

public:
    explicit LnbCfgDelegate(QObject *parent = nullptr);
    ~LnbCfgDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    // One entry of a parameter's list: its text and the value it writes.
    struct Choice
    {
        QString text;
        QVariant value;
    };
    // The list of a parameter, in order; empty when the parameter has none (no editor then).
    virtual QVector<Choice> choices(int parameter) const;
    // The values of a parameter's list that can be chosen; an empty set allows every entry.
    virtual QSet<int> allowedValues(int parameter) const;
    // The frequency spin boxes' unit, translated in the delegate's own context.
    virtual QString frequencySuffix() const;
};

class LnbCfgLoDelegate : public LnbCfgDelegate
{
    Q_OBJECT

public:
    LnbCfgLoDelegate(Models::LnbCfgLoModel *model, QObject *parent = nullptr);
    ~LnbCfgLoDelegate() override;

    // No editor without a model, nor for a text: an oscillator has no name.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    QVector<Choice> choices(int parameter) const override;
    QSet<int> allowedValues(int parameter) const override;
    QString frequencySuffix() const override;

private:
    Models::LnbCfgLoModel *loModel;
};

} // namespace Views
} // namespace Ostrel

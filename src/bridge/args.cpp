/*
 * Sorts an argument record into text, variable, field or other, pointing into the record itself.
 */
#include "bridge/args.h"

namespace tav {

RecordForm FormOf(ArgRecord& r) {
    if (IsText(r)) return {RecordForm::Text, &r.value, nullptr};
    if (IsVariableRef(r)) return {RecordForm::Variable, nullptr, &r.ref};
    if (IsFieldRef(r)) return {RecordForm::Field, nullptr, &r.ref};
    return {};
}

}  // namespace tav

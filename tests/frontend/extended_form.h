// The Korvalener form with one option more, added in the form's description only: a list box
// "OutFormatList" that chooses the engine's result layout. Both faces' tests show that it
// reaches their command line.
#pragma once

#include <string>
#include <string_view>

#include "frontend/form_layout.h"

namespace korval::test {

inline std::string OutFormatArgument(std::string_view item, int index) {
  return index <= 0 ? std::string() : " -outformat=" + std::string(item);
}

inline const FormDescription& FormWithOutFormat() {
  static const FormDescription form = [] {
    FormDescription extended = KorvalenerForm();
    FormControl box;
    box.name = "GroupBox6";
    box.kind = ControlKind::kGroupBox;
    box.parent = "Panel1";
    box.place = {8, 120, 140, 80};
    box.caption = "Ausgabeformat";
    FormControl list;
    list.name = "OutFormatList";
    list.kind = ControlKind::kListBox;
    list.parent = "GroupBox6";
    list.items = {"voll", "MEDSTATDRG", "DRGPRF"};
    list.chosen_at_load = 0;
    extended.controls.push_back(box);
    extended.controls.push_back(list);
    extended.options.push_back({"OutFormatList", OutFormatArgument});
    return extended;
  }();
  return form;
}

}  // namespace korval::test

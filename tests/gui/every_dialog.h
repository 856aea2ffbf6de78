/*
 * Builds a table that pairs the class name of a dialog with a function that makes a new one, so
 * that a test can loop over the dialogs without knowing their constructors. Make binds the
 * constructor arguments now and runs the constructor later, when the maker is called; Own gives
 * the result a type common to all the entries. DialogSetup holds the objects the dialogs work on
 * and hands them to the free function EveryDialog, which puts references to them into the makers.
 * A setup therefore has to stay alive, and at the same address, for as long as its makers or their
 * dialogs are used.
 */
#pragma once

// One of every dialog of the program, made as its commands make it, for the
// tests that hold for all of them.

#include "dialogs/abc_choose_dialog.h"
#include "dialogs/abc_show_dialog.h"
#include "dialogs/accidental_attributes_dialog.h"
#include "dialogs/arpeggio_dialog.h"
#include "dialogs/bad_bars_window.h"
#include "dialogs/bagpipe_options_dialog.h"
#include "dialogs/bar_maintenance_dialog.h"
#include "dialogs/block_mode_action_dialog.h"
#include "dialogs/change_font_dialog.h"
#include "dialogs/check_bars_dialog.h"
#include "dialogs/choose_part_dialog.h"
#include "dialogs/clef_attributes_dialog.h"
#include "dialogs/curve_attributes_dialog.h"
#include "dialogs/cutoff_dialog.h"
#include "dialogs/error_checks_dialog.h"
#include "dialogs/export_abc_dialog.h"
#include "dialogs/favourite_fonts_dialog.h"
#include "dialogs/find_in_files_dialog.h"
#include "dialogs/find_text_dialog.h"
#include "dialogs/flash_form.h"
#include "dialogs/forced_bar_number_dialog.h"
#include "dialogs/general_attributes_dialog.h"
#include "dialogs/hairpin_attributes_dialog.h"
#include "dialogs/halve_double_dialog.h"
#include "dialogs/headers_footers_dialog.h"
#include "dialogs/import_form.h"
#include "dialogs/information_windows.h"
#include "dialogs/instrument_picker.h"
#include "dialogs/key_signature_dialog.h"
#include "dialogs/layout_change_dialog.h"
#include "dialogs/leg_dialog.h"
#include "dialogs/line_dialog.h"
#include "dialogs/neaten_dialog.h"
#include "dialogs/note_alignment_dialog.h"
#include "dialogs/note_attributes_dialog.h"
#include "dialogs/options_dialog.h"
#include "dialogs/page_fit_dialog.h"
#include "dialogs/page_layout_dialog.h"
#include "dialogs/page_numbering_dialog.h"
#include "dialogs/page_setup_dialog.h"
#include "dialogs/part_extraction_dialog.h"
#include "dialogs/piano_reduction_dialog.h"
#include "dialogs/programmer_info.h"
#include "dialogs/random_tune_dialog.h"
#include "dialogs/reflow_dialog.h"
#include "dialogs/report_form.h"
#include "dialogs/rtf_report.h"
#include "dialogs/score_information_dialog.h"
#include "dialogs/shape_tools_dialog.h"
#include "dialogs/single_choice_dialog.h"
#include "dialogs/special_request_dialog.h"
#include "dialogs/stave_attributes_dialog.h"
#include "dialogs/stave_info_dialog.h"
#include "dialogs/stave_names_dialog.h"
#include "dialogs/stave_size_dialog.h"
#include "dialogs/style_advisor_dialog.h"
#include "dialogs/symbol_palette.h"
#include "dialogs/system_wizard_dialog.h"
#include "dialogs/temperament_dialog.h"
#include "dialogs/template_select_dialog.h"
#include "dialogs/tempo_dialog.h"
#include "dialogs/text_attributes_dialog.h"
#include "dialogs/text_info_dialog.h"
#include "dialogs/tidy_tools_dialog.h"
#include "dialogs/time_signature_dialog.h"
#include "dialogs/tip_of_the_day.h"
#include "dialogs/title_words_dialog.h"
#include "dialogs/transpose_dialog.h"
#include "dialogs/tremolo_beams_dialog.h"
#include "dialogs/tuplets_dialog.h"
#include "dialogs/type_select_dialog.h"
#include "dialogs/unify_hairpins_dialog.h"
#include "dialogs/vertical_spacing_dialog.h"

#include "gui/small_score.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/records.h"
#include "model/score.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace every_dialog_detail {

// The unique_ptr constructor that takes a raw pointer is explicit, so a maker cannot simply return
// the result of new; this turns it into the type the std::function promises. The derived pointer
// converts to QDialog* on the way in, and the later delete through that base works because
// QDialog's destructor is virtual.
inline std::unique_ptr<QDialog> Own(QDialog* dialog) { return std::unique_ptr<QDialog>(dialog); }

// What makes a dialog of that class from those arguments.
template <class Dialog, class... Args>
std::function<std::unique_ptr<QDialog>()> Make(Args... args)
{
    // The arguments are captured by copy, so a plain value is fixed when Make is called, while
    // std::ref or std::cref copies just a wrapper that converts back to a reference to the
    // caller's object here. A score passed without std::ref would be copied, and the dialog would
    // work on that copy. Nothing is moved out of the captures, so the same maker can be called
    // again and gives another new dialog from the same arguments. Because std::function needs a
    // copyable callable, the arguments have to be copyable too.
    return [args...] { return Own(new Dialog(args...)); };
}

} // namespace every_dialog_detail

// One row of the table. Copying a row copies the maker with its bound arguments, and both copies
// then refer to the same score and settings.
struct DialogMaker {
    // Not owned: the rows point at string literals, which last as long as the program. The text
    // has to match the class made beside it, since the compiler does not compare the two.
    const char* name;
    // No dialog exists until this is called. The caller owns what it returns and has to destroy it
    // before the score and settings that the dialog was given by reference.
    std::function<std::unique_ptr<QDialog>()> make;
};

// The makers of every dialog, by class name; the dialogs that work on a
// score or the frame's settings take these, which must outlive the makers
// (curve is the object of the single-choice dialog, dotted its answer).
inline std::vector<DialogMaker> EveryDialog(Score& score, EditSession& session, FrameSettings& settings,
                                            TScoreObject& curve, bool& dotted)
{
    using every_dialog_detail::Make;
    using every_dialog_detail::Own;
    // Two kinds of argument are mixed here. Values such as settings.Terminology,
    // settings.FileDirectory and int(settings.MeasureUnits) are read while this list is built, so
    // a later change of the settings does not reach those makers; the ones given
    // std::ref(settings) or std::cref(settings) see the settings as they are when the dialog is
    // made. A test that wants another terminology must therefore set it before calling
    // EveryDialog. The row of TSingleDialog has a lambda of its own that captures by reference; as
    // its captures name reference parameters, they refer to the caller's objects and remain valid
    // after this function returns.
    return {
        {"TABCchoose", Make<TABCchoose>()},
        {"Tabcshow", Make<Tabcshow>(std::cref(settings))},
        {"Taccidattform", Make<Taccidattform>(1, false)},
        {"Twigdlg", Make<Twigdlg>(1)},
        {"Tbadbarform", Make<Tbadbarform>()},
        {"TGHBopts", Make<TGHBopts>()},
        {"TBarform", Make<TBarform>(std::ref(score), std::ref(session))},
        {"Tblockmodeaction", Make<Tblockmodeaction>(std::ref(settings))},
        {"TChangefont", Make<TChangefont>()},
        {"Tformcheckbars", Make<Tformcheckbars>(std::ref(score), std::uint16_t(1), settings.Terminology)},
        {"Tchooseform", Make<Tchooseform>(std::ref(score), std::ref(session))},
        {"Tclefattr", Make<Tclefattr>(1)},
        {"TCurvattDlg", Make<TCurvattDlg>(1)},
        {"TCutoffWhere", Make<TCutoffWhere>()},
        {"TformErrors", Make<TformErrors>(settings.Terminology)},
        {"TfrmExportABC", Make<TfrmExportABC>(std::ref(score), std::ref(settings))},
        {"Tfavfontform", Make<Tfavfontform>(std::ref(score), std::ref(session), std::ref(settings))},
        {"TFormfind2", Make<TFormfind2>(settings.FileDirectory)},
        {"Tformfind1", Make<Tformfind1>(std::ref(score), std::ref(session))},
        {"TFlashform", Make<TFlashform>()},
        {"Tbarnumberform", Make<Tbarnumberform>(settings.Terminology)},
        {"TGlobalAttForm", Make<TGlobalAttForm>()},
        {"THairattrdlg", Make<THairattrdlg>(1)},
        {"Tdoublehalve", Make<Tdoublehalve>(std::ref(score), std::ref(session), std::ref(settings))},
        {"TchooseHF", Make<TchooseHF>(small_score::A4Page(), 1, settings.DefaultformColour)},
        {"TImportform", Make<TImportform>(std::ref(score), std::ref(settings))},
        {"TAboutBox", Make<TAboutBox>(std::cref(settings), "Notation Edition", false)},
        {"TExceptionForm", Make<TExceptionForm>(std::cref(settings))},
        {"TInstrumentForm", Make<TInstrumentForm>(std::ref(settings))},
        {"TKeysigDialog", Make<TKeysigDialog>()},
        {"TLayoutchange", Make<TLayoutchange>(settings.Terminology)},
        {"Tlegdialog", Make<Tlegdialog>(std::ref(settings))},
        {"TLineDialog", Make<TLineDialog>(std::cref(settings), 1)},
        {"TNeatendlg2", Make<TNeatendlg2>()},
        {"TNotealigdlg", Make<TNotealigdlg>(settings.Terminology)},
        {"TNoteAttForm", Make<TNoteAttForm>(settings.Terminology)},
        {"TOptionForm2", Make<TOptionForm2>(std::ref(score), std::ref(session), std::ref(settings))},
        {"TLayoutconfirm4", Make<TLayoutconfirm4>(PageFitQuestion{})},
        {"TPageLayout2", Make<TPageLayout2>(std::ref(score))},
        {"TFormPageNum", Make<TFormPageNum>(1, 1, settings.Terminology)},
        {"TPaperdialog", Make<TPaperdialog>(int(settings.MeasureUnits))},
        {"TPartExForm", Make<TPartExForm>(std::ref(score), std::ref(session), std::ref(settings))},
        {"Tpianoredform", Make<Tpianoredform>(std::ref(score), std::ref(session), std::ref(settings))},
        {"Tprogrammerinfoform", Make<Tprogrammerinfoform>(ProgrammerInfoValues{})},
        {"TRandmusic", Make<TRandmusic>()},
        {"TReflow", Make<TReflow>()},
        {"TReportform", Make<TReportform>()},
        {"TRTFReport", Make<TRTFReport>(std::ref(settings))},
        {"TInfoForm", Make<TInfoForm>(std::ref(score), std::ref(session), int(settings.MeasureUnits))},
        {"TToolsform", Make<TToolsform>()},
        {"TSingleDialog", [&curve, &dotted, &settings] { return Own(new TSingleDialog(curve, dotted, settings)); }},
        {"TRequestForm", Make<TRequestForm>(std::ref(score), std::ref(session), std::ref(settings))},
        {"Tbindform", Make<Tbindform>(std::ref(score), std::ref(session), std::ref(settings))},
        {"TStaveInfo", Make<TStaveInfo>(settings.Terminology)},
        {"TformStaveName", Make<TformStaveName>(std::ref(score), settings.Terminology)},
        {"Tstavesizedlg", Make<Tstavesizedlg>(settings.Terminology)},
        {"Tstyleadvisor", Make<Tstyleadvisor>(settings.Terminology)},
        {"TSymbolForm", Make<TSymbolForm>(std::cref(settings))},
        {"TSysWizform", Make<TSysWizform>(std::ref(score), std::ref(session), std::ref(settings))},
        {"TTemperForm", Make<TTemperForm>()},
        {"TTemplateSelect", Make<TTemplateSelect>(std::ref(score), std::ref(session), std::ref(settings))},
        {"Ttempodialog", Make<Ttempodialog>(std::ref(settings))},
        {"TTextAttDialog", Make<TTextAttDialog>(1, settings.Terminology)},
        {"TTextinfo", Make<TTextinfo>()},
        {"TformTidy", Make<TformTidy>(settings.Terminology)},
        {"Ttimesigdialog", Make<Ttimesigdialog>()},
        {"TTipsForm", Make<TTipsForm>()},
        {"TUserExplainform", Make<TUserExplainform>()},
        {"Ttitleerror", Make<Ttitleerror>()},
        {"TXposeForm", Make<TXposeForm>(std::ref(score), std::ref(session), std::ref(settings))},
        {"TTremulobeams", Make<TTremulobeams>(settings.Terminology)},
        {"TFormTuplet", Make<TFormTuplet>()},
        {"Ttypeselect", Make<Ttypeselect>(0xFFFFFFFFu)},
        {"THairpinform", Make<THairpinform>(std::cref(settings))},
        {"TVertJust", Make<TVertJust>()},
    };
}

// What the tests make every dialog on: boxes that record what a dialog asks,
// an empty score and its session, the frame's settings as they start, and
// the single-choice dialog's curve and answer.
struct DialogSetup {
    // Declared first, so it is built before the score and the settings and destroyed after them.
    RecordingMessageBoxes boxes;
    Score score;
    EditSession session;
    FrameSettings settings;
    // The braces zero the object before its type is set, so the fields other than typ start from
    // known values. It is built in a lambda because a member initialiser has to be a single
    // expression.
    TScoreObject curve = [] {
        TScoreObject object{};
        object.typ = otCurve;
        return object;
    }();
    // The single-choice dialog gets this by reference, so a later dialog from the same setup
    // starts from whatever value an earlier one left here.
    bool dotted = false;

    // The leading :: is needed: inside the struct the plain name finds this member, which takes no
    // arguments, and hides the free function. Each call builds a new table on the same members, so
    // changes that one dialog makes to the score or settings are there for the next. Copying the
    // setup does not redirect makers already taken from the first one.
    std::vector<DialogMaker> EveryDialog() { return ::EveryDialog(score, session, settings, curve, dotted); }
};

/*
 * Runs the installers of the separate command parts in one fixed sequence over a single registry,
 * and supplies two further pieces for the mode tool bars. One is a table from bar name to the
 * function that fills that bar; the other is a preparation step that works on a window context.
 * The registry is handed by reference from one installer to the next, so an installer works on
 * whatever the calls before it have left there.
 */
#include "window/gui/command_list.h"

#include "window/gui/arrangement_commands.h"
#include "window/gui/attribute_dialogs.h"
#include "window/gui/bar_check_commands.h"
#include "window/gui/bar_commands.h"
#include "window/gui/block_menu.h"
#include "window/gui/curve_commands.h"
#include "window/gui/export_abc_command.h"
#include "window/gui/find_and_information.h"
#include "window/gui/line_tool_bars.h"
#include "window/gui/navigation.h"
#include "window/gui/neaten_commands.h"
#include "window/gui/note_commands.h"
#include "window/gui/object_menus.h"
#include "window/gui/options_command.h"
#include "window/gui/page_commands.h"
#include "window/gui/part_extraction_command.h"
#include "window/gui/play_commands.h"
#include "window/gui/reflow_command.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_reports.h"
#include "window/gui/score_tools.h"
#include "window/gui/status_messages.h"
#include "window/gui/stave_commands.h"
#include "window/gui/system_layout_commands.h"
#include "window/gui/text_tool_bar.h"
#include "window/gui/text_typing.h"
#include "window/gui/tool_properties.h"
#include "window/gui/transpose_command.h"
#include "window/gui/tuplet_command.h"

void InstallWindowCommands(ScoreCommands& commands)
{
    InstallModeCommands(commands);
    InstallNavigationCommands(commands);
    InstallPlacingCommands(commands);
    InstallMouseCommands(commands);
    InstallFileCommands(commands);
    InstallPrintCommands(commands);
    InstallAttributeCommands(commands);
    InstallTupletCommand(commands);
    InstallTextCommands(commands);
    InstallTextObjectCommands(commands);
    InstallPageCommands(commands);
    InstallToolPropertyCommands(commands);
    InstallObjectMenuCommands(commands);
    InstallLineToolCommands(commands);
    InstallCurveCommands(commands);
    InstallNoteCommands(commands);
    InstallSystemLayoutCommands(commands);
    InstallNeatenCommands(commands);
    InstallBlockCommands(commands);
    InstallBarCommands(commands);
    InstallStaveCommands(commands);
    InstallReflowCommands(commands);
    InstallPlayCommands(commands);
    InstallOptionsCommands(commands);
    InstallScoreToolCommands(commands);
    InstallArrangementCommands(commands);
    InstallExportAbcCommand(commands);
    InstallPartExtractionCommands(commands);
    InstallScoreReportCommands(commands);
    InstallTransposeCommand(commands);
    InstallFindAndInformationCommands(commands);
    InstallBarCheckCommands(commands);
    InstallExplainCommand(commands);
}

// The map is built afresh on each call and returned by value. std::map compares keys with case, so
// a lookup must spell a bar exactly as here: "toolbartext" is all lower case while the other three
// are mixed. The fillers are plain function pointers and get only the context, not the bar's name;
// the line, hairpin and curve bars therefore share one filler.
std::map<std::string, void (*)(const CommandContext&)> ModeToolBarFillers()
{
    return {{"toolbartext", &BuildTextToolBar},
            {"ToolBarLine", &BuildLineToolBars},
            {"ToolBarHairpin", &BuildLineToolBars},
            {"ToolBarCurve", &BuildLineToolBars}};
}

// The text hooks are set without a context, while the line bars are refreshed from the one passed
// in.
void PrepareToolBarParts(const CommandContext& context)
{
    InstallTextToolBarHooks();
    RefreshLineToolBars(context);
}

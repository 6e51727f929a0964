#pragma once
#include "script/ScriptViewRules.h"

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MessageBox;
class Processor;
class Signaller;
class StringGrid;
class TextEditor;
class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QToolButton;
class ScriptPageModel;
class UniformRowView;

// The script viewer: one page per loaded script with a numbered node per line, the editor page,
// the run controls, the current statement, the variables, the errors, the messages and the
// script-defined statistics. It never calls the interpreter's thread: its requests go to the main
// window through the Signaller, and the main window calls it to show where the interpreter stands.
class TFormScript : public QWidget {
public:
    static constexpr int formWidth = 720;
    static constexpr int formHeight = 625;
    static constexpr int minimumStatsRows = 30;

    // Node pictures of the script trees.
    enum NodePicture { NoBreakpoint = 0, Breakpoint = 1, BreakpointRefused = 2 };

    TFormScript(MessageBox &messageBox, QWidget *owner = nullptr);
    ~TFormScript() override;

    void AddAlwaysOnTopItem();
    void SetProcessor(Processor *processor);
    void ClearScripts();
    void ResetView();
    void AddScriptTab(const std::string &name, int pageIndex);
    // The script's lines up to this one are loaded: the page shows a node for each (the load
    // announces its lines in runs; a line already shown is not shown again).
    void AddScriptLine(int script, int line);
    void ShowLine(int script, int line);
    void ShowStatement(int script, int line);
    void UpdateVariables();
    void AddSyntaxError(int script, int line, const std::string &text);
    void AddRuntimeError(int script, int line, const std::string &text);
    void AddMessage(const std::string &text);
    void SetStatus(const std::string &fileName, const std::string &runState, const std::string &elapsed);
    void SetDeviceAddress(uint8_t address);
    void SetDeviceIp(const std::string &text);
    void SetEditorActive(bool active);
    void SetScriptPath(const std::string &text) { m_scriptPath = text; }
    void SetScriptName(const std::string &text) { m_scriptName = text; }
    void UpdateDynamicStats();
    void InitControls();
    // The main window's run-control states (after every change of mode or run state).
    void ApplyRunControls(const scriptview::RunControls &controls);

    // Handlers.
    void ActionRunExecute();
    void ActionStepExecute();
    void ActionPauseExecute();
    void ActionHaltExecute();
    void ActionResetExecute();
    void SpeedButtonEditClick();
    void ActionEditExecute();
    void ActionUpdateExecute();
    void ActionSaveExecute();
    void ActionNewExecute();
    void ActionOpenExecute();
    void ActionCloseExecute();
    void ActionExitExecute();
    void ReloadScript();
    void PageControlScriptsChange(int index);
    void OvcTextFileEditorScriptChange();
    void OvcTextFileEditorScriptClick();
    // Toggles the breakpoint of a line of the script (no line: -1, nothing to toggle).
    void ToggleBreakpointAt(int script, int line);
    void ToggleBreakpointClick();
    void ClearAllBreakpointsClick();
    void ListBoxSyntaxErrorsDblClick();
    void ListBoxRuntimeErrorsDblClick();
    void CutClick();
    void CopyClick();
    void PasteClick();
    void DeleteClick();
    void UndoClick();
    void RedoClick();

    // The picture a node of a script shows (tests and the popup read it).
    int nodePicture(int script, int line) const;
    int scriptPageCount() const { return static_cast<int>(m_scriptTabs.size()); }
    // The tree of a script's page: a node per line, made only as it is shown.
    UniformRowView *scriptTree(int script) const;
    // The nodes of a script's page, the text of one, and the current one (-1: none).
    int nodeCount(int script) const;
    QString nodeText(int script, int line) const;
    int currentNode(int script) const;
    // The script folder: Data/Script under the program's folder.
    static std::string scriptFolder();

    // Where SAVE SCRIPT asks for a new script's path (the folder to start in); false on Cancel.
    // The program asks a file dialog; tests answer.
    std::function<bool(const std::string &folder, std::string &path)> chooseSavePath;

    // State the main window reads and writes.
    bool m_newScript = false;
    std::string m_scriptPath = "Script File";
    std::string m_scriptName = "Script File";
    std::string m_savedPath = "Script File";
    bool m_editorActive = true;
    bool m_saved = true;
    bool m_clipboardFilled = false;
    bool m_scriptLoaded = false;
    bool m_reloadRequested = false;
    uint8_t m_deviceAddress = 1;
    std::string m_deviceIp;
    bool m_ipDevice = false;

    // Controls the main window reads and sets.
    QTabWidget *PageControlScripts;
    QWidget *TabSheetScriptEditor;
    TextEditor *OvcTextFileEditorScript;
    QToolButton *SpeedButtonRun;
    QToolButton *SpeedButtonStep;
    QToolButton *SpeedButtonPause;
    QLabel *LabelPause;
    QToolButton *SpeedButtonHalt;
    QToolButton *SpeedButtonReset;
    QToolButton *SpeedButtonEdit;
    QToolButton *SpeedButtonUpdate;
    QToolButton *SpeedButtonOpen;
    QToolButton *SpeedButtonNew;
    QToolButton *SpeedButtonClose;
    QToolButton *SpeedButtonSave;
    QToolButton *SpeedButtonExit;
    QTabWidget *PageControlScriptDebug;
    QPlainTextEdit *MemoCurrentStatement;
    QListWidget *ListBoxVariables;
    QListWidget *ListBoxSyntaxErrors;
    QListWidget *ListBoxRuntimeErrors;
    QListWidget *ListBoxMessages;
    QWidget *TabSheetDynamicStats;
    StringGrid *AdvStringGridDynamicStats;
    QListWidget *ListBoxDynVar;
    QLabel *StatusPanels[4];
    QMenu *PopupMenuScriptOptions;
    QAction *ToggleBreakpoint;
    QAction *ClearAllBreakpoints;
    QAction *Cut;
    QAction *Copy;
    QAction *Paste;
    QAction *Delete;
    QAction *Undo;
    QAction *Redo;
    QTimer *TimerScript;
    QAction *AlwaysOnTopItem = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emptyEditor();
    void setPicture(int script, int line, int picture);
    // False, with a message, when the file could not be written.
    bool saveEditorTo(const std::string &path);
    void runOrStep(bool step);
    void showError(QListWidget *list, int page, std::vector<int> &scripts, bool &showFirst, int script,
                   int line, const std::string &text);
    void errorDoubleClick(bool syntax);
    int scriptOfTree(QObject *tree) const;

    MessageBox &m_messageBox;
    Processor *m_processor = nullptr;
    Signaller *m_signaller;
    std::vector<QWidget *> m_scriptTabs;
    std::vector<UniformRowView *> m_scriptTrees;
    std::vector<ScriptPageModel *> m_scriptModels;
    std::vector<int> m_syntaxErrorScripts;
    std::vector<int> m_runtimeErrorScripts;
    bool m_showFirstSyntaxError = true;
    bool m_showFirstRuntimeError = true;
    bool m_clearing = false;
    // ImageListScript: the node pictures, drawn once and shared by every node.
    QIcon m_nodeIcons[3];
    // The file the editor loaded or last saved to.
    std::string m_editorFile;
};

#include "forms/main/TFormMain.h"

#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "components/TMS4FontLookUp.h"
#include "components/TPictogramLookup.h"
#include "forms/script/TFormManualAdvance.h"
#include "forms/script/TFormSelect.h"
#include "forms/signs/TFormAspects.h"
#include "forms/signs/TFormEMI94xxAspects.h"
#include "forms/signs/TFormMessage.h"
#include "forms/signs/TFormSetDevice.h"
#include "forms/signs/TFormSetMS3.h"
#include "forms/signs/TFormSetMS3Int.h"
#include "forms/signs/TFormSetMS4.h"
#include "forms/signs/TFormSetMS4Int.h"
#include "forms/signs/TFormVMSFace.h"
#include "forms/signs/TFormVMSProgress.h"

// The set and selection dialogs live as long as the window and are loaded afresh for every
// command. They are handed the window's lookups, which outlive them.
void TFormMain::CreateSetDialogs()
{
    MessageBox &boxes = *m_services.boxes;
    FormAspects = new TFormAspects(this, AspectLookUp.get(), &boxes);
    FormEMI94xxAspects = new TFormEMI94xxAspects(this, AspectLookUp.get(), &boxes);
    FormMessage = new TFormMessage(this, BS4730LookUp.get(), &boxes);
    FormVMSFace = new TFormVMSFace(this, BS4730LookUp.get());
    FormSetMS3 = new TFormSetMS3(this, BS4730LookUp.get(), AspectLookUp.get(), &boxes);
    FormSetMS3Int = new TFormSetMS3Int(this, BS4730LookUp.get(), AspectLookUp.get(), &boxes);
    FormSetMS4 = new TFormSetMS4(this, MS4FontLookUp360mm.get(), SPLookup.get(), LPLookup.get(),
                                 BS4730LookUp.get(), AspectLookUp.get(), boxes);
    FormSetMS4Int = new TFormSetMS4Int(this, MS4FontLookUp360mm.get(), SPLookup.get(), LPLookup.get(),
                                       BS4730LookUp.get(), AspectLookUp.get(), boxes);
    FormSelect = new TFormSelect(this);
    FormSetDevice = new TFormSetDevice(this);
    FormManualAdvance = new TFormManualAdvance(this);
    FormVMSProgress = new TFormVMSProgress(this);
}

// A manager waits while a VMS changes its face: the box shows the time running and, when it has
// run out, tells the manager (WM_VMS_PROGRESS_ELAPSED). It is not modal, so ABORT stays at hand.
void TFormMain::OnVmsProgressShow(intptr_t intervalMs, intptr_t)
{
    FormVMSProgress->close();
    FormVMSProgress->SetInterval(static_cast<int>(intervalMs));
    FormVMSProgress->show();
}

void TFormMain::OnVmsProgressClose(intptr_t, intptr_t)
{
    FormVMSProgress->close();
}

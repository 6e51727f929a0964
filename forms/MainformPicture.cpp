/*
 * Builds the sign picture for the device on display. Its kind, whether it is integrated and its
 * header (station name or address) form a key, and the mimic is rebuilt only when that key
 * changes. Each kind gets its mimic type with the lookups it draws with, then is scaled to fit the
 * picture frame and centred there.
 */
#include "forms/Mainform.h"

#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "components/TEMI94xxMimic.h"
#include "components/TEMIMimic.h"
#include "components/TEMSMimic.h"
#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "components/TMS4FontLookUp.h"
#include "components/TMS4IntMimic.h"
#include "components/TMS4Mimic.h"
#include "components/TPictogramLookup.h"
#include "components/TVMSMimic.h"
#include "core/catalogue/SignFamily.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS4Int.h"
#include "devices/StaticSign.h"
#include "modes/ModeTable.h"

#include <QVBoxLayout>

#include <algorithm>

// The picture of the device on display: the mimic of its kind, drawn with the window's lookups,
// made again only when the device on display changes. No known device shows an empty frame.
void TFormMain::ShowDevicePicture(const StaticSign *sign)
{
    // A null sign gives kind none, which reaches the default case: the old picture is removed and
    // nothing replaces it.
    const int kind = sign ? m_deviceKind : sfNone;
    const bool integrated = dynamic_cast<const StaticMS3Int *>(sign) != nullptr ||
                            dynamic_cast<const StaticMS4Int *>(sign) != nullptr;
    // On an IP link or in IP script mode the header is the station name; otherwise it is the
    // decimal address, so address 10 gives "10".
    const std::string device =
        ipLink() || mode() == modeIpScript ? m_ipStation : std::to_string(m_deviceAddress);
    // A rebuild is needed only when a mimic is missing or any of the three key parts differ.
    if (m_pictureMimic && kind == m_pictureKind && integrated == m_pictureIntegrated &&
        device == m_pictureDevice)
        return;
    // The old mimic goes and the key is updated before the switch. So after an unknown kind
    // m_pictureMimic stays null, and the next call rebuilds even with the same key.
    delete m_pictureMimic;
    m_pictureMimic = nullptr;
    m_pictureKind = kind;
    m_pictureIntegrated = integrated;
    m_pictureDevice = device;

    TMimicFrame *mimic = nullptr;
    switch (kind) {
    case sfEMI: {
        auto *emi = new TEMIMimic(m_signPicture);
        emi->SetAspectLookup(AspectLookUp.get());
        mimic = emi;
        break;
    }
    case sfEMI94xx: {
        auto *emi = new TEMI94xxMimic(m_signPicture);
        emi->SetAspectLookup(AspectLookUp.get());
        mimic = emi;
        break;
    }
    // AMS and EMS share the EMS mimic, and VMS has its own; all three draw text through the BS4730
    // lookup.
    case sfEMS:
    case sfAMS:
    case sfVMS: {
        TTextMimic *text = kind == sfVMS ? static_cast<TTextMimic *>(new TVMSMimic(m_signPicture))
                                         : static_cast<TTextMimic *>(new TEMSMimic(m_signPicture));
        text->SetBS4730Lookup(BS4730LookUp.get());
        mimic = text;
        break;
    }
    case sfMS3: {
        // Integrated MS3 and MS4 signs get the Int subclass, which takes the same lookups as the
        // normal mimic.
        TMS3Mimic *ms3 = integrated ? new TMS3IntMimic(m_signPicture) : new TMS3Mimic(m_signPicture);
        ms3->SetAspectLookup(AspectLookUp.get());
        ms3->SetBS4730Lookup(BS4730LookUp.get());
        mimic = ms3;
        break;
    }
    case sfMS4: {
        TMS4Mimic *ms4 = integrated ? new TMS4IntMimic(m_signPicture) : new TMS4Mimic(m_signPicture);
        ms4->SetAspectLookup(AspectLookUp.get());
        ms4->SetLPLookup(LPLookup.get());
        ms4->SetSPLookup(SPLookup.get());
        ms4->SetMS4FontLookup(MS4FontLookUp360mm.get());
        mimic = ms4;
        break;
    }
    default:
        return;
    }
    mimic->SetStrHeader(QString::fromStdString(device));
    // sign is non-null here, since any kind other than none needs a sign.
    mimic->SetStrFooter(QString::fromStdString(sign->getMnemonic()));
    // The picture keeps its own shape: it takes its design size scaled to fit the frame, centred.
    const QSize design = mimic->designSize();
    const QRect room =
        m_signPicture->contentsRect().marginsRemoved(m_signPicture->layout()->contentsMargins());
    // The scale is the smaller of the width and height ratios, but never below 1. A 200×100 design
    // in a 500×400 room scales by 2.5 to 500×250. In a 150×80 room it stays 200×100 and is larger
    // than the room.
    const double scale = std::max(1.0, std::min(static_cast<double>(room.width()) / design.width(),
                                                static_cast<double>(room.height()) / design.height()));
    mimic->setFixedSize(design * scale);
    m_signPicture->layout()->addWidget(mimic);
    m_signPicture->layout()->setAlignment(mimic, Qt::AlignCenter);
    // Made after the window may have been shown: shown by hand.
    mimic->show();
    m_pictureMimic = mimic;
}

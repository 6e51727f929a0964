/*
 * Gives an EMI, an EMI94xx and a VMS device on the fixture's transponder each an acknowledged
 * command, so that every device has a remembered state. Each device is then loaded into its
 * dialog, and pictures are saved for both the set and test modes of the two aspect dialogs. The
 * VMS face and the progress window are pictured once each. The test ends by checking that no
 * dialog raised a message box on the way.
 */
#include "AspectDialogsFixture.h"

#include "forms/signs/TFormAspects.h"
#include "forms/signs/TFormEMI94xxAspects.h"
#include "forms/signs/TFormVMSFace.h"
#include "forms/signs/TFormVMSProgress.h"
#include "support/qt/Gallery.h"
#include "widgets/Meter.h"

#include <QComboBox>
#include <QCoreApplication>

// Pictures of the aspect, face and progress windows in their main states.
TEST_F(AspectDialogsTest, GalleryOfTheAspectAndFaceDialogs)
{
    add(Type::EMI, "EMI443", 11);
    add(Type::EMI94xx, "EMI94xx", 14);
    add(Type::VMSSET, "TR2095", 3);
    // A command followed by its acknowledgement leaves the device holding that state, and the
    // dialogs below preselect it.
    acknowledged([](Rs485Encoder &e) { e.encodeSet(11, false, true, 1, 1); });
    acknowledged([](Rs485Encoder &e) { e.encodeSetData(14, 7); });
    acknowledged([](Rs485Encoder &e) { e.encodeSetFace(3, 7, 1, true); });

    // Processing events lets the pending show and layout work finish before the window is grabbed.
    const auto snap = [](QWidget &window, const char *name) {
        window.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(saveToGallery(window, QString::fromLatin1(name))) << name;
    };

    TFormAspects aspects(nullptr, &m_aspects, &m_boxes);
    // One dialog is reused for both modes and reloaded each time, because the mode decides its
    // title and which controls it shows.
    for (bool test : {false, true}) {
        aspects.SetTestMode(test);
        // The static sign is loaded before the dynamic one, in the same order the fixture's tests
        // use.
        aspects.LoadStaticSign(configured(11));
        aspects.LoadDynamicSign(m_transponder->getDynamicSign(11));
        snap(aspects, test ? "aspects_test" : "aspects_set");
    }

    TFormEMI94xxAspects emi94xx(nullptr, &m_aspects, &m_boxes);
    for (bool test : {false, true}) {
        emi94xx.SetTestMode(test);
        emi94xx.LoadStaticSign(configured(14));
        emi94xx.LoadDynamicSign(m_transponder->getDynamicSign(14));
        snap(emi94xx, test ? "emi94xx_aspects_test" : "emi94xx_aspects_set");
    }

    TFormVMSFace face(nullptr, &m_characters);
    face.LoadStaticSign(configured(3));
    face.LoadDynamicSign(m_transponder->getDynamicSign(3));
    snap(face, "vms_face");

    TFormVMSProgress progress;
    progress.SetInterval(60000);
    progress.show();
    // Setting position 40 gives a partly filled bar for the picture.
    progress.ProgressBar->setPosition(40);
    snap(progress, "vms_progress");
    progress.close();
    // Any message box a dialog raises, such as a missing aspect picture, would be recorded here,
    // so an empty record means every dialog loaded cleanly.
    EXPECT_TRUE(m_boxes.shown.empty());
}

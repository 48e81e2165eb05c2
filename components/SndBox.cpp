#include "SndBox.h"

#include <mmsystem.h>

#include "Application.h"
#include "SysUtils.h"
#include "TypInfo.h"

TPlaySoundFunc SndBoxPlaySound = &PlaySoundA;

namespace {
// The box whose asynchronous sound the process started last, while no later
// sound has cut it short (the process plays one sound at a time). Only the
// user-interface thread starts sounds, so it needs no lock.
TSoundBox* gASyncPlayer = nullptr;

// The box whose end notice is being given, if any. Its worker waits for the
// notice to return, so a box freed from within its own notice cannot wait for
// that worker.
TSoundBox* gInFinal = nullptr;

// Stops box's asynchronous sound if it is still the one playing, before the
// memory it plays from changes or goes.
void StopASyncOf(TSoundBox* box)
{
    if (gASyncPlayer != box) return;
    gASyncPlayer = nullptr;
    SndBoxPlaySound(nullptr, nullptr, 0);
}
}  // namespace

// ---- worker --------------------------------------------------------------------

TSoundThread::TSoundThread(TSoundBox* ASoundBox) : FSoundBox(ASoundBox) { FreeOnTerminate = true; }

void TSoundThread::Execute()
{
    // Synchronous: returns when the sound has ended or another sound of the
    // process has cut it short. The result does not matter: DoFinal follows
    // either way.
    if (FSoundBox->Kind == rkMemory)
        SndBoxPlaySound(static_cast<LPCSTR>(FSoundBox->FData->Memory()), nullptr, SND_MEMORY);
    else
        SndBoxPlaySound(FSoundBox->ResName.c_str(), GetModuleHandleA(nullptr), SND_RESOURCE);
}

void TSoundThread::DoTerminate()
{
    TThread::DoTerminate();
    TSoundBox* box = FSoundBox;
    Synchronize([box] { box->DoFinal(); });
}

// ---- box -------------------------------------------------------------------------

TSoundBox::TSoundBox(TComponent* AOwner) : TComponent(AOwner), FData(new TMemoryStream) {}

TSoundBox::~TSoundBox()
{
    // From here on the box counts as being destroyed, so the end notice that
    // the wait below serves does not call into an owner that is going away.
    Destroying();
    // The worker is waited for to its very end, also once its end notice has
    // come and gone: a process that exits while one of its threads is still on
    // its way out can crash under Wine.
    if (FSoundHandle && gInFinal != this) Application->WaitServing(FSoundHandle, INFINITE);
    if (FSoundHandle) CloseHandle(FSoundHandle);
    // An asynchronous sound of this box may still be reading FData.
    StopASyncOf(this);
    delete FData;
}

void TSoundBox::DefineProperties(TFiler* filer)
{
    TComponent::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, FData->GetSize() > 0);
}

void TSoundBox::ReadData(TStream& s)
{
    FData->Clear();
    FData->CopyFrom(s, s.GetSize() - s.GetPosition());
    FData->SetPosition(0);
}

void TSoundBox::WriteData(TStream& s) { FData->SaveToStream(s); }

void TSoundBox::Play()
{
    if (FSoundThread) return;
    if (FSoundHandle) {
        CloseHandle(FSoundHandle);
        FSoundHandle = nullptr;
    }
    FSoundThread = new TSoundThread(this);
    gASyncPlayer = nullptr;  // the new sound cuts any asynchronous one short
    DuplicateHandle(GetCurrentProcess(), FSoundThread->Handle(), GetCurrentProcess(), &FSoundHandle, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    FSoundThread->Start();
}

void TSoundBox::PlayASync()
{
    if (FSoundThread) return;
    gASyncPlayer = this;
    if (Kind == rkMemory)
        SndBoxPlaySound(static_cast<LPCSTR>(FData->Memory()), nullptr, SND_MEMORY | SND_ASYNC);
    else
        SndBoxPlaySound(ResName.c_str(), GetModuleHandleA(nullptr), SND_RESOURCE | SND_ASYNC);
}

void TSoundBox::SetData(TMemoryStream* data)
{
    // The system plays straight from FData's memory; growing it could move it.
    if (FSoundThread) throw EInvalidOperation("サウンドの再生中はデータを変更できません");
    StopASyncOf(this);
    data->SetPosition(0);
    FData->CopyFrom(*data, data->GetSize());
}

void TSoundBox::DoFinal()
{
    FSoundThread = nullptr;
    if (InState(csDestroying) || !OnFinal) return;
    // Kept aside, not in the box: the handler may free it.
    TSoundBox* outer = gInFinal;
    gInFinal = this;
    try {
        OnFinal(this);
    } catch (...) {
        gInFinal = outer;
        throw;
    }
    gInFinal = outer;
}

static const TEnumInfo ResKindNames{"rkMemory", "rkResource"};

// Kind has no default, so every form states it.
PUBLISHED(TSoundBox, TComponent)
{
    p.Enum("Kind", &TSoundBox::Kind, &TSoundBox::Kind, ResKindNames);
    p.String("ResName", &TSoundBox::ResName, &TSoundBox::ResName);
    p.Event("OnFinal", &TSoundBox::OnFinal, &TSoundBox::OnFinal);
}

void Sndbox::Register() {}

// Form resources name the class; the programs register it at start.
static const TClassRegistration<TSoundBox> kzSndboxClasses;

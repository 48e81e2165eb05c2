#include "SndBox.h"

#include <mmsystem.h>

#include <algorithm>

#include "Application.h"
#include "SysUtils.h"
#include "TypInfo.h"

TPlaySoundFunc SndBoxPlaySound = &PlaySoundA;

namespace {
// The box whose asynchronous sound the process started last, while no later
// sound has cut it short (the process plays one sound at a time). Only the
// user-interface thread starts sounds, so it needs no lock.
TSoundBox* gASyncPlayer = nullptr;

// The end notices in progress on the user-interface thread, innermost first,
// each by the thread id of the worker that waits for it to return. A box
// freed from within any of them (its own, or another box's nested inside
// one of its own) cannot wait for those workers: they are blocked further
// down this very stack. A worker in a notice is alive, so its id is its own.
struct TNoticeFrame {
    DWORD Worker;
    TNoticeFrame* Outer;
};
TNoticeFrame* gNotices = nullptr;

bool InNotice(DWORD worker)
{
    for (const TNoticeFrame* f = gNotices; f; f = f->Outer)
        if (f->Worker == worker) return true;
    return false;
}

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
    const DWORD worker = ThreadID();
    Synchronize([box, worker] { box->DoFinal(worker); });
}

// ---- box -------------------------------------------------------------------------

TSoundBox::TSoundBox(TComponent* AOwner) : TComponent(AOwner), FData(new TMemoryStream) {}

TSoundBox::~TSoundBox()
{
    // From here on the box counts as being destroyed, so the end notice that
    // the wait below serves does not call into an owner that is going away.
    Destroying();
    // Each worker is waited for to its very end, also once its end notice has
    // come and gone: a process that exits while one of its threads is still on
    // its way out can crash under Wine. That includes a worker an end notice
    // started anew before it freed the box: it still plays from FData and its
    // own notice is still to come. Only the workers whose notices are in
    // progress beneath this call are not waited for; once those return, their
    // workers touch nothing of the box.
    for (const auto& w : FWorkers) {
        if (!InNotice(w.first)) Application->WaitServing(w.second, INFINITE);
        CloseHandle(w.second);
    }
    FWorkers.clear();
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
    // Workers that are gone need no more waiting for.
    FWorkers.erase(std::remove_if(FWorkers.begin(), FWorkers.end(),
                                  [](const std::pair<DWORD, HANDLE>& w) {
                                      if (WaitForSingleObject(w.second, 0) != WAIT_OBJECT_0) return false;
                                      CloseHandle(w.second);
                                      return true;
                                  }),
                   FWorkers.end());
    FSoundThread = new TSoundThread(this);
    gASyncPlayer = nullptr;  // the new sound cuts any asynchronous one short
    HANDLE h = nullptr;
    DuplicateHandle(GetCurrentProcess(), FSoundThread->Handle(), GetCurrentProcess(), &h, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    if (h) FWorkers.emplace_back(FSoundThread->ThreadID(), h);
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

void TSoundBox::DoFinal(DWORD worker)
{
    FSoundThread = nullptr;
    if (InState(csDestroying) || !OnFinal) return;
    // On the stack, not in the box: the handler may free it, and nothing of
    // the box is touched once the handler has returned.
    struct TInNotice {
        TNoticeFrame frame;
        explicit TInNotice(DWORD w) : frame{w, gNotices} { gNotices = &frame; }
        ~TInNotice() { gNotices = frame.Outer; }
    } inNotice(worker);
    OnFinal(this);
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

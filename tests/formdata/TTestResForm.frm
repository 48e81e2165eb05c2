object TestRes: TTestResForm
  object HookTimer: TThreadTimer
    Interval = 50
    OnTimer = HookTimerTimer
    Priority = tpHigher
  end
  object Timer1: TThreadTimer
    Enabled = False
    OnTimer = HookTimerTimer
    Priority = tpNormal
  end
  object SoundBox1: TSoundBox
    Kind = rkMemory
    Data = file 'beep.wav'
    OnFinal = SoundBox1Final
  end
  object SoundBox2: TSoundBox
    Kind = rkResource
    ResName = 'ALARM'
  end
end

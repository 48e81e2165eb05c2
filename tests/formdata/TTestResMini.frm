object Mini: TTestResMini
  object Timer1: TThreadTimer
    Enabled = False
    Interval = 250
  end
end

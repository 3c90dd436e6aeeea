# gdb commands for statediff: 'dumpstate FILE' writes the whole battle state, the
# globals first, then every ship with its models, smoke generator and wake, then
# the torpedo spreads.
set pagination off
set max-value-size unlimited
set print pretty on
set print elements 4000
set print repeats unlimited
set print static-members off
set print vtbl off
set print object off
set logging enabled off
define dumpstate
  set logging file $arg0
  set logging overwrite on
  set logging redirect on
  set logging enabled on
  echo G_randomSeed = 
  output randomSeed
  echo \n
  echo G_game = 
  output game
  echo \n
  echo G_divisions = 
  output divisions
  echo \n
  echo G_ShellTable__next = 
  output ShellTable::next
  echo \n
  echo G_ShellTable__shells = 
  output ShellTable::shells
  echo \n
  echo G_lineOfSight = 
  output '(anonymous namespace)::lineOfSight'
  echo \n
  echo G_slotBuffers = 
  output '(anonymous namespace)::slotBuffers'
  echo \n
  echo G_lastSnapshotSecond = 
  output '(anonymous namespace)::lastSnapshotSecond'
  echo \n
  echo G_slowingReportTimer = 
  output '(anonymous namespace)::slowingReportTimer'
  echo \n
  echo G_detachingShip = 
  output '(anonymous namespace)::detachingShip'
  echo \n
  echo G_divisionstep__slotEvents = 
  output 'divisionstep::(anonymous namespace)::slotEvents'
  echo \n
  echo G_divisionstep__stragglerShip = 
  output divisionstep::stragglerShip
  echo \n
  echo G_divisionstep__stragglerRequested = 
  output divisionstep::stragglerRequested
  echo \n
  echo G_divisionstep__stepTime = 
  output divisionstep::stepTime
  echo \n
  echo G_divisionAIDecisionPosition = 
  output divisionAIDecisionPosition
  echo \n
  echo G_divisionAILastClockKey = 
  output divisionAILastClockKey
  echo \n
  echo G_divisionAIMoraleClock = 
  output divisionAIMoraleClock
  echo \n
  echo G_divisionAISchedule = 
  output divisionAISchedule
  echo \n
  echo G_divisionAIScheduleLength = 
  output divisionAIScheduleLength
  echo \n
  echo G_divisionAIScheduleOrder = 
  output divisionAIScheduleOrder
  echo \n
  echo G_fireShipTorpedoes = 
  output fireShipTorpedoes
  echo \n
  echo G_pendingTurnDirection = 
  output pendingTurnDirection
  echo \n
  echo G_predictionMode = 
  output predictionMode
  echo \n
  echo G_scratchDivisions = 
  output scratchDivisions
  echo \n
  echo G_starShellCooldown = 
  output starShellCooldown
  echo \n
  echo G_turnPlotCount = 
  output turnPlotCount
  echo \n
  echo G_turnPlots = 
  output turnPlots
  echo \n
  echo G_visualRangeEstimate = 
  output visualRangeEstimate
  echo \n
  echo G_sideDoctrine = 
  output sideDoctrine
  echo \n
  echo G_sideMoraleThreshold = 
  output sideMoraleThreshold
  echo \n
  echo G_replayCount = 
  output replayCount
  echo \n
  echo G_replayRecording = 
  output replayRecording
  echo \n
  echo G_SMOKESCREEN__Puffs = 
  output SMOKESCREEN::Puffs()
  echo \n
  set $s = 0
  while $s < 2
    set $i = 0
    while $i < 14
      if game.world.ships[$s][$i] != 0
        printf "SHIP %d %d\n", $s, $i
        print *game.world.ships[$s][$i]
        set print object on
        print *game.world.ships[$s][$i]->lods[0]
        print *game.world.ships[$s][$i]->lods[1]
        print *game.world.ships[$s][$i]->lods[2]
        set print object off
        if game.world.ships[$s][$i]->smokeGenerator != 0
          print *game.world.ships[$s][$i]->smokeGenerator
        end
        if game.world.ships[$s][$i]->wake != 0
          print *game.world.ships[$s][$i]->wake
        end
      end
      set $i = $i + 1
    end
    set $s = $s + 1
  end
  set $sp = 'Spread.cpp'::listHead
  while $sp != 0
    print *$sp
    set $sp = $sp->next
  end
  set logging enabled off
end

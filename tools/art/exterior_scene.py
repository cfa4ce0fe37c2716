"""Writes exterior/HouseExterior.scene.json: the exterior's objects, their layout (the same units as
tools/art/exterior.py draws in) and what the manager is given. Run by tools/art/build.py.
"""
import math

from svglib import json_text, write_file

WIN=(1.3,1.3); WIDE=(1.7,1.2); DOOR=(1.4,2.3); CIRCLE=1.1
def O(name, comps=None, children=None, **kw):
    o={"name":name}
    for k in ("tag","layer","active","position","rotation","scale"):
        if k in kw: o[k]=kw[k]
    if comps: o["components"]=comps
    if children: o["children"]=children
    return o
def T(template, name=None, overrides=None, children=None, comps=None, **kw):
    o={"template":template}
    if name: o["name"]=name
    for k in ("tag","layer","active","position","rotation","scale"):
        if k in kw: o[k]=kw[k]
    if overrides: o["overrides"]=overrides
    if comps: o["components"]=comps
    if children: o["children"]=children
    return o
def SR(sprite, order, color=None, **kw):
    d={"type":"SpriteRenderer","sprite":sprite,"sorting_order":order}
    if color is not None: d["color"]=color
    d.update(kw); return d
def RT(w,h,**kw):
    d={"type":"RectTransform","size":[w,h]}; d.update(kw); return d
def IMG(sprite, **kw):
    d={"type":"Image","sprite":sprite}; d.update(kw); return d
def BOX(w,h,enabled=True,center=None):
    d={"type":"BoxCollider","size":[w,h,1]}
    if center: d["center"]=center
    if not enabled: d["enabled"]=False
    return d
def BTN(op=None, arg=None):
    d={"type":"Button"}
    if op:
        b={"target":"Manager","op":op}
        if arg is not None: b["arg"]=arg
        d["on_click"]=[b]
    return d
def r3(v): return [round(x,4) for x in v]

def edges(w,h):
    # child 0 top-right going down, 1 bottom-right going left, 2 bottom-left going up, 3 top-left going right
    pts=[((w/2,h/2),0,h),((w/2,-h/2),-90,w),((-w/2,-h/2),-180,h),((-w/2,h/2),-270,w)]
    return [T("EdgeLine", name=f"Edge{i}", position=[p[0],p[1],-1], rotation=rot, scale=[0.2,ln,1]) for i,(p,rot,ln) in enumerate(pts)]

def outline(name, tag, pos, size, sprite):
    return O(name, [SR(sprite,10,[1,1,1,1]), BOX(size[0],size[1])], edges(*size), tag=tag, layer=10, active=False, position=pos)

W1=(-2.3,-0.15); W2=(2.3,-0.15); W3=(-2.2,-2.15); DR=(0,-2.3); CI=(0,0.05)


# The frame as the child left it in the last scene: its parts, its base and its driven nails at their
# places there (frame/BuildHouse.scene.json; a test holds the two scenes to the same frame). The
# exterior opens on it, at the same size and place, and it gives way to the exterior's own frame,
# base and bush while the scene zooms in.
BUILT_FRAME = [
    ('Place0', 'part_beam_bottom', [0.0, -2.205], 11),
    ('Place1', 'part_post_left', [-2.675, -0.905], 12),
    ('Place2', 'part_post_right', [2.675, -0.905], 12),
    ('Place3', 'part_door_frame', [0.0, -0.98], 13),
    ('Place4', 'part_window_left', [-1.925, -0.88], 14),
    ('Place5', 'part_window_right', [1.925, -0.83], 14),
    ('Place6', 'part_beam_top', [0.0, 0.345], 15),
    ('Place7', 'part_king_post', [0.0, 1.58], 16),
    ('Place8', 'part_rafter_left', [-1.825, 1.625], 17),
    ('Place9', 'part_rafter_right', [1.825, 1.625], 17),
    ('Place10', 'part_post_mid', [-0.95, -0.905], 12),
    ('Place11', 'part_post_mid', [0.95, -0.905], 12),
    ('Base', 'house_base', [0, -2.73], 10),
    ('Nail1', 'nail_driven', [2.95, -2.2], 21),
    ('Nail2', 'nail_driven', [-2.95, -2.2], 21),
    ('Nail3', 'nail_driven', [-2.95, 0.35], 21),
    ('Nail4', 'nail_driven', [2.95, 0.35], 21),
    ('Nail5', 'nail_driven', [0.0, 0.72], 21),
    ('Nail6', 'nail_driven', [-0.15, 2.72], 21),
]


def built_frame():
    return O("BuiltFrame", None, [O(n, [SR(sprite, order)], position=pos) for n, sprite, pos, order in BUILT_FRAME])


house_children=[
  O("Frame",[SR("house_frame",1,[1,1,1,0])],position=[0,0.275]),
  O("RoofBack",[SR("roofback:0",3,[1,1,1,0])],active=False,position=[0,2.45]),
  O("Wall",[SR("walls:0",5,[1,1,1,0]),BOX(7.0,4.45,False)],layer=8,position=[0,-1.225]),
  O("Roof",[SR("roofs:0",6,[1,1,1,0]),BOX(8.0,3.1,False)],layer=9,position=[0,2.45]),
  outline("Window1","Window",W1,WIN,"outline_win"),
  outline("Window2","Window1",W2,WIN,"outline_win"),
  outline("Window3","Wibdow2",W3,WIDE,"outline_wide"),
  outline("Door","2Door",DR,DOOR,"outline_door"),
  O("Circle",[SR("outline_circle",10,[1,1,1,1]),BOX(CIRCLE,CIRCLE)],tag="1Circle",layer=10,active=False,position=list(CI)),
  O("1",[SR("hole_win",8),BOX(*WIN)],layer=11,active=False,position=list(W1)),
  O("1",[SR("hole_win",8),BOX(*WIN)],layer=11,active=False,position=list(W2)),
  O("2",[SR("hole_wide",8),BOX(*WIDE)],layer=11,active=False,position=list(W3)),
  O("0",[SR("hole_circle",8),BOX(CIRCLE,CIRCLE)],layer=11,active=False,position=list(CI)),
  O("2Door",[SR("hole_door",8),BOX(*DOOR)],layer=11,active=False,position=list(DR)),
  O("DoorDesign",[SR("design:0",14,[1,1,1,0]),BOX(DOOR[0],DOOR[1],False,center=[0,-0.55,0])],
    [O(f"Trim{i}",[SR(f"trim:{i}",13,[1,1,1,0])],position=[0,-0.55]) for i in range(5)],
    layer=11,position=[0,-1.75,-0.5]),
  O("Base",[SR("ext_base",4,[1,1,1,0])],position=[0,-3.66]),
  O("Bush",[SR("ext_bush",16,[1,1,1,0])],position=[2.75,-3.05]),
  O("fence",[SR("fence",20,[1,1,1,0]),BOX(9.6,1.3)],layer=12,position=[0,-3.6]),
  built_frame(),  # last: the children before it are also addressed by their index
]
# the round cut: the head goes once round the circle in 2.8 s, facing along its way
keys=[]
r=CIRCLE/2
for k in range(13):
    phi=k*30
    a=math.radians(phi)
    keys.append({"time":round(2.8*k/12,4),"position":r3([CI[0]+r*math.sin(a),CI[1]+r*math.cos(a),-1]),"rotation":[0,0,90-phi]})
head=O("CuttingMachine2",[
    SR("cutter_head",30),
    BOX(2.4,2.4),
    {"type":"Drag1"},
    {"type":"CutPath"},
    {"type":"Animator","enabled":False,"clip":{"name":"round cut","animate_position":True,"animate_rotation":True,"loop":False,"keys":keys}},
    {"type":"TrailRenderer","enabled":False,"time":30,"width":0.14,"color":"#A86A3D","min_vertex_distance":0.03,"sorting_order":11},
  ],[O("Sparks",[SR("cut_sparks",31),{"type":"Animator","clip":{"name":"flicker","animate_scale":True,"loop":True,
      "keys":[{"time":0,"scale":[1,1,1]},{"time":0.08,"scale":[1.25,0.8,1]},{"time":0.16,"scale":[0.85,1.2,1]},{"time":0.24,"scale":[1,1,1]}]}}],
      active=False,position=[0,-1.3,0])],
  layer=13,active=False,position=[0,0,-1],scale=0.4)

def swatch(kind, n, y, locked=None):
    name="Wall" if kind=="walls" else "Roof"
    ctl="WallController" if kind=="walls" else "RoofController"
    mask=8 if kind=="walls" else 9
    size=[2.3,1.46] if kind=="walls" else [2.4,0.93]
    o=T("Swatch",name=name,position=[0,y],overrides={".":{"RectTransform":{"size":size},"Image":{"sprite":f"{kind}:{n}"}}},
        comps=[{"type":ctl,"CurrentlySelectedLayer":[mask]}])
    if locked:
        o["tag"]="Locked"
        o["children"]=[T("common/LockOverlay",name=locked,position=[0.85,0.3])]
    return o

def page(kind, nums, active, locks={}):
    return O(f"Page{nums[0]//3}",[RT(3,6)],[swatch(kind,n,y,locks.get(n)) for n,y in zip(nums,(1.9,0,-1.9))],active=active)

def swatch_panel(name, kind, locks):
    return O(name,[RT(3,8.6),IMG("swatch_tray",raycast_target=False)],[
        page(kind,[0,1,2],True,locks), page(kind,[3,4,5],False,locks),
        O("Up",[RT(1.05,1.05),IMG("button_up"),BTN("UpButton")],position=[0,3.6]),
        O("Down",[RT(1.05,1.05),IMG("button_down"),BTN("DownButton")],position=[0,-3.6]),
    ],active=False,position=[6.95,0])

def style_icon(name, sprite, size, y, extra_children=None, tag=None, x=0):
    o=T("StyleIcon",name=name,position=[x,y],overrides={".":{"RectTransform":{"size":list(size)},"Image":{"sprite":sprite}}})
    if tag: o["tag"]=tag
    if extra_children: o["children"]=extra_children
    return o

groups=[
  O("Round",[RT(2.4,8)],[style_icon("0",f"window_round_{j}",(CIRCLE,CIRCLE),y) for j,y in enumerate((2.4,0,-2.4))],active=False),
  O("Pair",[RT(2.4,8)],[style_icon("1",f"window_square_{j}",WIN,y) for j,y in enumerate((2.4,0,-2.4))],active=False),
  O("Wide",[RT(2.4,8)],[style_icon("2",f"window_wide_{j}",WIDE,y) for j,y in enumerate((2.4,0,-2.4))],active=False),
]
def design(i,y,locked=None):
    ch=[O("Mark",[RT(0.1,0.1)],tag=str(i))]
    if locked: ch.append(T("common/LockOverlay",name=locked,position=[0.45,0.25]))
    return style_icon("DoorDesign",f"design:{i}",(1.2,1.2),y,ch,tag="Locked" if locked else None)

canvas_children=[
  swatch_panel("WallsSelectionPanel","walls",{5:"201"}),
  swatch_panel("RoofSelectionPanel","roofs",{5:"202"}),
  O("WindowSelectionPannel",[RT(1.9,8.6),IMG("panel_wood",raycast_target=False)],[
      O(f"Kind{k}",[RT(1.45,1.45),IMG(f"kind:{k}"),BTN("ShowSelectedWindow",k),
        {"type":"UIAnimator","tweenProperties":[{"tweenType":"scale","initialVector":[0.4,0.4,1],"finalVector":[1,1,1],
          "waitInStart":0.1*k,"time":0.35,"animationType":"easeOutBack","OnStartPlay":True}]}],position=[0,y])
      for k,y in enumerate((2.5,0,-2.5))],active=False,position=[7.9,0]),
  O("SmallWindowSelectionPanel",[RT(2.4,8.6),IMG("panel_wood",raycast_target=False)],groups,active=False,position=[5.75,0]),
  O("DoorsSelectionPanel",[RT(3.4,8.6),IMG("panel_wood",raycast_target=False)],[
      style_icon("2Door",f"door_{i}",DOOR,y,x=x,extra_children=None) for i,(x,y) in enumerate(((-0.8,2.0),(0.8,2.0),(-0.8,-2.0),(0.8,-2.0)))],
      active=False,position=[6.75,0]),
  O("DoorDesignPanel",[RT(2.2,8.6),IMG("panel_wood",raycast_target=False)],[design(i,y,"203" if i==4 else None) for i,y in enumerate((3.2,1.6,0,-1.6,-3.2))],
      active=False,position=[7.3,0]),
  O("CuttingMachine",[RT(1.8,1.5),IMG("cutter_icon"),BTN(),{"type":"CuttingMachineController","CurrentlySelectedLayer":[10]},
      {"type":"UIAnimator","tweenProperties":[
        {"tweenType":"position","finalVector":[-6.6,0.3,0],"time":0.7,"animationType":"easeOutBack"},
        {"tweenType":"position","finalVector":[-11,0.3,0],"time":0.5,"animationType":"easeInBack"}]}],
    [O("Blade",[RT(0.8,0.8),IMG("cutter_blade",raycast_target=False),{"type":"Animator","clip":{"name":"spin","animate_rotation":True,"loop":True,
        "keys":[{"time":0,"rotation":[0,0,0]},{"time":0.5,"rotation":[0,0,-180]},{"time":1.0,"rotation":[0,0,-360]}]}}],position=[-0.5,-0.45])],
    tag="SelectAble",position=[-11,0.3]),
  O("fence",[RT(2.2,1.43),IMG("fence_icon"),BTN(),{"type":"FenceController","CurrentlySelectedLayer":[12]},
      {"type":"UIAnimator","tweenProperties":[{"tweenType":"scale","initialVector":[0.3,0.3,1],"finalVector":[1,1,1],
        "time":0.45,"animationType":"easeOutBack","OnStartPlay":True}]},
      {"type":"Animator","clip":{"name":"pulse","animate_scale":True,"loop":True,"keys":[{"time":0.5,"scale":[1,1,1]},{"time":0.8,"scale":[1.1,1.1,1.1]},{"time":1.1,"scale":[1,1,1]}]}}],
    tag="SelectAble",active=False,position=[6.8,-1.0]),
  O("Done",[RT(1.4,1.4),IMG("button_ok"),BTN(),
      {"type":"UIAnimator","tweenProperties":[
        {"tweenType":"position","finalVector":[-7.4,-3.7,0],"time":0.6,"animationType":"easeOutBack"},
        {"tweenType":"position","finalVector":[-7.4,-6.6,0],"time":0.5,"animationType":"easeInBack"}]},
      {"type":"Animator","clip":{"name":"pulse","animate_scale":True,"loop":True,"keys":[{"time":0,"scale":[1,1,1]},{"time":0.3,"scale":[1.1,1.1,1.1]},{"time":0.6,"scale":[1,1,1]}]}}],
    position=[-7.4,-6.6]),
  O("Home",[RT(1.5,1.5),IMG("button_home"),BTN("LoadSelectedLevel","Main"),
      {"type":"UIAnimator","tweenProperties":[{"tweenType":"position","finalVector":[-3.9,-3.55,0],"time":0.6,"animationType":"easeOutBack"}]}],position=[-3.9,-6.8]),
  O("Reload",[RT(1.5,1.5),IMG("button_reload"),BTN("LoadSelectedLevel","HouseExterior"),
      {"type":"UIAnimator","tweenProperties":[{"tweenType":"position","finalVector":[-1.3,-3.55,0],"waitInStart":0.15,"time":0.6,"animationType":"easeOutBack"}]}],position=[-1.3,-6.8]),
  O("Next",[RT(1.8,1.8),IMG("button_next"),BTN("LoadSelectedLevel","HouseInterior"),
      {"type":"UIAnimator","tweenProperties":[{"tweenType":"position","finalVector":[1.3,-3.55,0],"waitInStart":0.3,"time":0.6,"animationType":"easeOutBack"}]}],position=[1.3,-6.8]),
  O("MakePicture",[RT(1.6,1.6),IMG("button_picture"),BTN("LoadSelectedLevel","MakePicture"),
      {"type":"UIAnimator","tweenProperties":[{"tweenType":"position","finalVector":[3.9,-3.55,0],"waitInStart":0.45,"time":0.6,"animationType":"easeOutBack"}]}],position=[3.9,-6.8]),
  O("Hand2",[RT(1.3,1.3,pivot=[0.115,0.885]),IMG("hand",raycast_target=False)],active=False),
  O("Hand",[RT(1.3,1.3,pivot=[0.115,0.885]),IMG("hand",raycast_target=False)],active=False),
]
def ps(name, count, life, speed, size, grav, order, pos=None, sprite="star"):
    d=O(name,[{"type":"ParticleSystem","sprite":sprite,"burst_count":count,"lifetime":life,"speed":speed,"size":size,"gravity":grav,"sorting_order":order}])
    if pos: d["position"]=pos
    return d
mgr={"type":"HouseExteriorManager",
  "HouseWall":"House/Wall","DoneButton":"Canvas/Done",
  "WallUpButton":"Canvas/WallsSelectionPanel/Up","WallDownButton":"Canvas/WallsSelectionPanel/Down",
  "WallsSelectionPanel":"Canvas/WallsSelectionPanel","RoofSelectionPanel":"Canvas/RoofSelectionPanel",
  "RoofUpButton":"Canvas/RoofSelectionPanel/Up","RoofDownButton":"Canvas/RoofSelectionPanel/Down",
  "HouseRoof":"House/Roof","HouseRoofBackLayer":"House/RoofBack",
  "CuttingMachine":"Canvas/CuttingMachine",
  "Door":"House/Door","Window1":"House/Window1","Window2":"House/Window2","Window3":"House/Window3","Circle":"House/Circle",
  "Window1New":"House/@9","Window2New":"House/@10","Window3New":"House/2","CircleNew":"House/0","DoorNew":"House/2Door",
  "Hand":"Canvas/Hand","Hand2":"Canvas/Hand2","CuttingMachine2":"CuttingMachine2",
  "WindowSelectionPannel":"Canvas/WindowSelectionPannel","SmallWindowSelectionPanel":"Canvas/SmallWindowSelectionPanel",
  "DoorsSelectionPanel":"Canvas/DoorsSelectionPanel","DoorDesignPanel":"Canvas/DoorDesignPanel",
  "DoorDesignParent":"House/DoorDesign","BG":"BG","House":"House","Fence":"House/fence","FenceIcon":"Canvas/fence",
  "Home":"Canvas/Home","Next":"Canvas/Next","Reload":"Canvas/Reload","MakePictureButton":"Canvas/MakePicture",
  "LoadingAd":"LoadingAd","FilledCircle":"circle_cut",
  "HouseBackLayer":[f"roofback:{i}" for i in range(6)],
  "WallsCuttingColors":["#FFF4DC","#3B2A1A","#9B6BFF","#FFD23F","#FFF4DC","#3D8BFF"],
  "StarPs":"StarPs","PS2":"PS2","PS3":"PS3",
  "Locks":["Canvas/WallsSelectionPanel/Page1/@2/201","Canvas/RoofSelectionPanel/Page1/@2/202","Canvas/DoorDesignPanel/@4/203"],
  "videoAdPanel":"VideoAdPanel","noInternetPanel":"NoInternetPanel"}
scene={"objects":[
  O("Main Camera",[{"type":"Camera","background":"#8FD3FF"}],tag="MainCamera",position=[0,0,-10]),
  O("Manager",[mgr],tag="Manager"),
  O("BG",[SR("exterior_bg",-100)],[O("Front",[SR("exterior_front",-90)])]),
  O("House",None,house_children,position=[0,0.65],scale=0.5),
  head,
  ps("StarPs",22,1.2,3.2,0.6,-3.0,100),
  ps("PS2",26,1.0,3.6,0.45,-3.0,101,sprite="sparkle"),
  ps("PS3",70,1.8,6.0,0.55,-3.5,120,pos=[0,0.65]),
  T("CompletionBar",position=[0,4.45],scale=1.8),
  O("Canvas",[{"type":"Canvas"}],canvas_children),
  T("common/VideoAdPanel"),
  T("common/NoInternetPanel"),
]}
header="""// The house exterior: the frame of the last scene is dressed in a fixed order of steps. Walls and
// roof from two paged panels of swatches, then five outlines cut with the cutting machine (the round
// window by itself, the others by dragging the head along their four sides), windows, a door and a
// door design into the openings, and the fence. The scene opens wide and zooms in at 1 s; every step
// shows the hint hand. After the fence the bar fills, then Home, Reload, Next (to the interior) and
// the make-a-picture button come in and the scene zooms out to the finished house.
//
// House: it opens on the frame the child built in the last scene (BuiltFrame, read from that
// scene), which gives way to the exterior's own frame, base and bush during the zoom.
// House (scale 1 once zoomed in): the wall 7 x 4.45 centred at (0, -1.225) on layer 8, the roof
// 8 x 3.1 at (0, 2.45) on layer 9; the outlines (layer 10, tagged for the machine) have their edge
// lines as children 0 to 3, from the top-right corner clockwise; the openings (layer 11) are named
// by what they take; DoorDesign is in front of the door opening (z -0.5) so that it wins the ray;
// the fence is on layer 12. The cutting head is a root object, so that its place along a side is
// exactly the corner it stops on. Locks 201 to 203 hold the sixth wall, the sixth roof and the
// fifth door design. Written by tools/art/exterior_scene.py: change it there, then run
// tools/art/build.py.
"""


def build():
    write_file('exterior', 'HouseExterior.scene.json', header + json_text(scene) + '\n')
